#!/usr/bin/env bash
# Measures how soon an effect is heard after the game asks for it, through a real sound
# server (a private PulseAudio or PipeWire with a null sink): the sound mode of the play
# measurement (palumek_play_bench --sound, bench/play/SoundBench.cpp), built beside the
# game like scripts/bench-play.sh builds it. Its lines: one per run, the medians of the
# runs, and "budget: cold_ms_worst=ok(8.2<=12) ... -> within budget".
#
#   sudo scripts/bench-sound.sh [-b BINARY] [-r RUNS] [-t SECONDS] [--box-seconds S]
#        [--sound-server pulseaudio|pipewire] [--sdl-driver pulseaudio|pipewire] [--keep]
#
# Needs root and perf (the probe on the effect voice), Xvfb, xdotool, the sound server
# (pulseaudio; or pipewire, wireplumber and pipewire-pulse) and libpulse-dev for the build.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$repo/build-bench}
mkdir -p "$build"
if ! { cmake -S "$repo" -B "$build" -DPALUMEK_TESTS=ON -DPALUMEK_BENCHMARKS=ON &&
    cmake --build "$build" -j"$(nproc)" --target palumek palumek_play_bench; } >"$build/bench-sound-build.log" 2>&1; then
    cat "$build/bench-sound-build.log" >&2
    echo "${0##*/}: the build failed (above)" >&2
    exit 1
fi
exec "$build/palumek_play_bench" --sound -b "$build/palumek" "$@"
