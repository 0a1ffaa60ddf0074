#!/usr/bin/env bash
# Sets up what is missing, builds the game with its tests, and runs them all.
# BUILD_DIR picks the build folder (default build), PRESET the build of
# CMakePresets.json (default tests; CI's are ci and ci-sanitize), CMAKE_ARGS adds cmake
# options; extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
. scripts/builds.sh
build=${BUILD_DIR:-build}
build_preset "${PRESET:-tests}" "$build"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
