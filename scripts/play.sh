#!/usr/bin/env bash
# Sets up what is missing, builds the game, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DPALUMEK_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
exec build/palumek
