#!/usr/bin/env bash
# Sets up what is missing, builds the game with its tests, and runs them all.
# BUILD_DIR picks the build folder (default build); extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DPALUMEK_TESTS=ON ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
