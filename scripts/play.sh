#!/usr/bin/env bash
# Sets up what is missing, builds the game, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
. scripts/builds.sh
build_preset game build
exec build/palumek
