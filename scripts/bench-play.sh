#!/usr/bin/env bash
# The play measurement: what the real game costs a player's machine, played under its own
# Xvfb beside the floor program (CPU, memory, start, ticks, system calls, the budget
# line). The measurement is palumek_play_bench (bench/play; docs/performance.md tells
# what it measures); this builds it and the game into BUILD_DIR (default
# build-bench, configured with the tests and the benchmarks) and runs it with the
# arguments given (--help tells them). Without -b it measures that build's game. Run as
# root for perf's counters and probes (scripts/install-deps.sh --bench installs perf).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$repo/build-bench}
mkdir -p "$build"
. "$repo/scripts/builds.sh"
if ! build_preset bench "$build" -- --target palumek palumek_play_bench >"$build/bench-play-build.log" 2>&1; then
    cat "$build/bench-play-build.log" >&2
    echo "${0##*/}: the build failed (above)" >&2
    exit 1
fi
exec "$build/palumek_play_bench" "$@"
