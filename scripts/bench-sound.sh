#!/usr/bin/env bash
# Measures how soon an effect is heard after the game asks for it, through a real sound
# server (a private PulseAudio or PipeWire with a null sink): the sound mode of the play
# measurement (palumek_play_bench --sound, bench/play/SoundBench.cpp), built and run by
# scripts/bench-play.sh. Its lines: one per run, the medians of the runs, and
# "budget: cold_ms_median=ok(1.5<=12) ... unheard_after_silence=ok(0<=0) ... -> within budget".
#
#   scripts/bench-sound.sh [-b BINARY] [-r RUNS] [-t SECONDS] [--box-seconds S]
#        [--sound-server pulseaudio|pipewire] [--sdl-driver pulseaudio|pipewire] [--keep]
#
# Run as root. Needs perf (the probe on the effect voice), Xvfb, xdotool, the sound server
# (pulseaudio; or pipewire, wireplumber and pipewire-pulse) and for the build libpulse-dev
# and libpipewire-0.3-dev (the measurement's own capture of the PipeWire sink).
set -euo pipefail
exec "$(dirname "$0")/bench-play.sh" --sound "$@"
