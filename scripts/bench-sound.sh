#!/usr/bin/env bash
# Measures how soon an effect is heard after the game asks for it, through a real sound
# server (a private PulseAudio, or PipeWire, with a null sink), the game playing through
# it under its own Xvfb with the mouse sweeping the court (as scripts/bench-play.sh
# plays), and the sink's monitor recorded by bench/sound-onset.c.
#
# A uprobe on the backend's effect voice times each request (perf, root); the recorder
# times each sound that begins after a silence. Each sound is matched with the last
# request before it. The audio device closes after half a second of silence and opens
# again for the next sound, so the requests are told apart: "cold" ones came more than
# 1.1 s after the one before (the game's sounds last up to 0.6 s: the device had
# closed), "warm" ones sooner (the device was open, or just closing).
#
# Then the input stops, the last balls are lost and the game-over question waits (no
# tick, no sound): the wake-ups of the threads other than the main one are counted over
# --silence seconds, from 1.5 s after the question came up (the device has closed by
# then). The sound server suspends its sink after 5 s of silence, as a desktop's does
# (module-suspend-on-idle): a client that still listens to the server hears of it.
#
# Output: one line, key=value:
#   effects          requests timed; heard  sounds matched with a request
#   cold_ms_median cold_ms_max   request -> heard, device closed at the request
#   warm_ms_median warm_ms_max   the same with the device open
#   silent_audio_wakeups_hz  context switches a second of the threads other than the
#                    main one over --silence seconds while the question waits
#   silent_wakers    which threads those were: name:switches,... (none: "-")
# Then the budget: "budget: cold_ms_worst=ok(8.2<=12) ... -> within budget".
#
# Needs: root, perf (linux-perf), Xvfb, xdotool, gcc and libpulse-dev; the sound server
# (pulseaudio; or pipewire, wireplumber and pipewire-pulse); palumek_play_bench, built
# beside the game (BUILD_DIR, default build).
set -u -o pipefail

PROG=${0##*/}
REPO=$(cd "$(dirname "$0")/.." && pwd)
BIN=$REPO/build/palumek SECONDS_PLAY=30 SILENCE=10 KEEP=0 SERVER_KIND=pulseaudio DRIVER=pulseaudio
PLAY_BENCH=$REPO/${BUILD_DIR:-build}/palumek_play_bench
usage() {
    cat <<USAGE
Usage: $PROG [-b BINARY] [-t SECONDS] [--silence SECONDS] [--keep]
  -b, --binary PATH   the game (default: $REPO/build/palumek)
  -t, --seconds S     seconds of play (default 30)
      --silence S     seconds the threads are counted while the question waits (default 10)
      --sound-server pulseaudio|pipewire  the private server played through (default
                      pulseaudio; PipeWire with WirePlumber and pipewire-pulse)
      --sdl-driver D  SDL's audio driver: pulseaudio (default) or pipewire
      --keep          keep the scratch folder
USAGE
}
while [[ $# -gt 0 ]]; do
    case $1 in
    -b | --binary) BIN=$2; shift 2 ;;
    -t | --seconds) SECONDS_PLAY=$2; shift 2 ;;
    --silence) SILENCE=$2; shift 2 ;;
    --sound-server) SERVER_KIND=$2; shift 2 ;;
    --sdl-driver) DRIVER=$2; shift 2 ;;
    --keep) KEEP=1; shift ;;
    -h | --help) usage; exit 0 ;;
    *) echo "$PROG: unknown argument $1 (see --help)" >&2; exit 2 ;;
    esac
done
[[ -x $BIN ]] || { echo "$PROG: no game at $BIN" >&2; exit 2; }
BIN=$(cd "$(dirname "$BIN")" && pwd)/$(basename "$BIN")
[[ $(id -u) == 0 ]] || { echo "$PROG: needs root (uprobes)" >&2; exit 2; }
[[ -x $PLAY_BENCH ]] || { echo "$PROG: no $PLAY_BENCH (configure with -DPALUMEK_BENCHMARKS=ON)" >&2; exit 2; }
for tool in perf Xvfb xdotool xdpyinfo gcc; do
    command -v $tool >/dev/null || { echo "$PROG: missing tool: $tool" >&2; exit 2; }
done

TMP=$(mktemp -d /tmp/bench-sound.XXXXXX) || exit 1
mkfifo "$TMP/sleep.fifo" && exec {SLEEPFD}<>"$TMP/sleep.fifo"
nap() { read -r -t "$1" -u "$SLEEPFD" _ 2>/dev/null || :; }
PIDS=() GROUP=''
cleanup() {
    local pid
    for pid in "${PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null; done
    [[ -n $GROUP ]] && perf probe -q -d "$GROUP:*" >/dev/null 2>&1
    if ((KEEP)); then echo "$PROG: files in $TMP" >&2; else rm -rf -- "$TMP"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

gcc -O2 -o "$TMP/sound-onset" "$REPO/bench/sound-onset.c" -lpulse-simple -lpulse ||
    { echo "$PROG: cannot build bench/sound-onset.c (libpulse-dev?)" >&2; exit 2; }

# The sound server: the harness's own (tests/support/SoundServer), started by the play
# measurement, which prints how to reach it and keeps it until its input ends.
coproc SERVER { exec "$PLAY_BENCH" --no-floor --no-probes --sound-server "$SERVER_KIND" --serve 2>"$TMP/server.log"; }
PIDS+=($SERVER_PID)
while read -r -t 30 -u "${SERVER[0]}" line; do
    export "${line?}"
    [[ $line == MONITOR=* ]] && break
done
[[ -n ${MONITOR:-} ]] || { echo "$PROG: the sound server did not start: $(cat "$TMP/server.log")" >&2; exit 1; }

# The X server.
for ((n = 190; n < 290; n++)); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -br -nolisten tcp -noreset >"$TMP/xvfb.log" 2>&1 &
    PIDS+=($!)
    for ((i = 0; i < 100; i++)); do xdpyinfo -display ":$n" >/dev/null 2>&1 && break; nap 0.05; done
    export DISPLAY=:$n
    break
done
xdpyinfo >/dev/null 2>&1 || { echo "$PROG: cannot start Xvfb" >&2; exit 1; }

# The probe on the effect voice, recorded with the kernel's monotonic clock.
effect=$(nm "$BIN" | awk '$2 ~ /^[Tt]$/ && $3 ~ /^_ZN7backend8SdlAudio10playEffectE/ && $3 !~ /\./ { print $3; exit }')
[[ -n $effect ]] || { echo "$PROG: no symbol for the effect voice" >&2; exit 1; }
[[ -e /sys/kernel/tracing/uprobe_events ]] || mount -t tracefs nodev /sys/kernel/tracing 2>/dev/null
GROUP=palumek_sound_$$
perf probe -q -x "$BIN" --no-demangle -a "$GROUP:effect=$effect" >/dev/null 2>&1 ||
    { GROUP=''; echo "$PROG: perf probe failed" >&2; exit 1; }

"$TMP/sound-onset" "$MONITOR" $((SECONDS_PLAY * 3 + 90)) >"$TMP/onsets" 2>"$TMP/onset.log" &
recorder=$!
PIDS+=($recorder)
perf record -q -k CLOCK_MONOTONIC -e "$GROUP:effect" -o "$TMP/perf.data" -a >"$TMP/perf.log" 2>&1 &
perf_pid=$!
nap 1
mkdir -p "$TMP/cwd"
(cd "$TMP/cwd" && SDL_AUDIODRIVER=$DRIVER exec "$BIN" >"$TMP/game.log" 2>&1 </dev/null) &
game=$!
PIDS+=($game)
nap 1.5

# The play: the mouse sweeps the court every 50 ms at three quarters of its height, a
# "y" every 0.5 s answers the game-over question; then nothing until the question
# waits, and the threads are counted.
steps=$((SECONDS_PLAY * 20))
chain=()
for ((k = 0; k < steps; k++)); do
    ph=$((k % 40)); ((ph > 20)) && ph=$((40 - ph))
    chain+=(mousemove $((22 + 551 * ph / 20)) $((91 + 433 * 3 / 4)))
    ((k % 10 == 9)) && chain+=(key y)
    chain+=(sleep 0.05)
done
xdotool "${chain[@]}" >/dev/null 2>&1
xdotool keyup y >/dev/null 2>&1
# The question is up when the main thread hardly wakes for a whole second (no tick, no
# paint; in play it wakes more than 64 times a second). Its write calls would not tell:
# the picture goes to the X server with send calls, which /proc does not count as
# writes. With no input the last lives run out, unless the paddle stands where the ball
# keeps coming down: every 2 s it is put somewhere else along the court.
main_switches() {
    awk '/^(non)?voluntary_ctxt_switches:/ { s += $2 } END { print s + 0 }' \
        "/proc/$game/task/$game/status" 2>/dev/null
}
quiet=0
s0=$(main_switches)
for ((i = 1; i <= 240 && quiet < 4; i++)); do
    nap 0.25
    s1=$(main_switches)
    if ((s1 - s0 <= 1)); then ((quiet++)); else quiet=0; fi
    ((i % 8 == 0 && quiet == 0)) && xdotool mousemove $((22 + (i * 211) % 571)) $((91 + 433 * 3 / 4)) >/dev/null 2>&1
    s0=$(main_switches)
done
counted=1
((quiet >= 4)) || { counted=0; echo "$PROG: the game-over question never came: the count is not of a silence" >&2; }
# The recording ends: a source output on the sink's monitor would keep the sink from
# ever being idle.
kill -TERM "$recorder" 2>/dev/null; wait "$recorder" 2>/dev/null
nap 1.5 # the last sound has ended and the device has closed
others() { # "tid name switches" of each thread but the main one
    local t
    for t in /proc/"$game"/task/*; do
        [[ ${t##*/} == "$game" ]] && continue
        echo "${t##*/} $(tr -d ' ' <"$t/comm" 2>/dev/null) $(awk '/ctxt_switches/ { s += $2 } END { print s + 0 }' "$t/status" 2>/dev/null)"
    done
}
others >"$TMP/threads0"
nap "$SILENCE"
others >"$TMP/threads1"
# Threads alive at the end count from zero if they began in between.
wakeups=$(awk 'FNR == NR { at[$1] = $3; next } { s += $3 - ($1 in at ? at[$1] : 0) } END { print s + 0 }' \
    "$TMP/threads0" "$TMP/threads1")
wakers=$(awk 'FNR == NR { at[$1] = $3; next }
    { d = $3 - ($1 in at ? at[$1] : 0); if (d > 0) by[$2] += d }
    END { s = ""; for (n in by) s = s (s == "" ? "" : ",") n ":" by[n]; print s == "" ? "-" : s }' \
    "$TMP/threads0" "$TMP/threads1")
kill -INT "$perf_pid"; wait "$perf_pid" 2>/dev/null

perf script -i "$TMP/perf.data" -F pid,time 2>/dev/null | awk -v pid="$game" '$1 == pid { t = $2; sub(/:$/, "", t); print t }' >"$TMP/requests"
awk -v silence_s=0.5 -v wakeups="$wakeups" -v quiet="$SILENCE" -v wakers="$wakers" '
    FNR == NR { req[n++] = $1; next }
    { onset[m++] = $1 }
    function median(a, k,   i, j, t) {
        for (i = 1; i < k; i++) for (j = i; j > 0 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
        return k == 0 ? "NA" : sprintf("%.1f", k % 2 ? a[(k - 1) / 2] : (a[k / 2 - 1] + a[k / 2]) / 2)
    }
    END {
        heard = 0; nc = 0; nw = 0; j = 0; last_end = -1
        for (i = 0; i < m; i++) {
            # the last request at or before this onset
            while (j + 1 < n && req[j + 1] <= onset[i]) j++
            if (n == 0 || req[j] > onset[i] || onset[i] - req[j] > 0.2) continue
            if (used[j]++) continue
            heard++
            d = (onset[i] - req[j]) * 1000
            # cold: the device had closed (no request in the time a sound lasts and the
            # half second of silence after it)
            cold = (j == 0 || req[j] - req[j - 1] > silence_s + 0.6)
            if (cold) c[nc++] = d; else w[nw++] = d
        }
        mc = 0; for (i = 0; i < nc; i++) if (c[i] > mc) mc = c[i]
        mw = 0; for (i = 0; i < nw; i++) if (w[i] > mw) mw = w[i]
        printf "effects=%d heard=%d cold=%d cold_ms_median=%s cold_ms_max=%s warm=%d warm_ms_median=%s warm_ms_max=%s silent_audio_wakeups_hz=%.1f silent_wakers=%s\n",
            n, heard, nc, median(c, nc), nc ? sprintf("%.1f", mc) : "NA", nw, median(w, nw),
            nw ? sprintf("%.1f", mw) : "NA", wakeups / quiet, wakers
        # The budget (docs/performance.md): an item with nothing measured is unmeasured,
        # and the verdict is then never "within budget".
        over = 0; unmeasured = 0; line = "budget:"
        line = line item("cold_ms_worst", nc, mc, 12)
        line = line item("warm_ms_worst", nw, mw, 12)
        line = line item("silent_audio_wakeups_hz", counted, wakeups / quiet, 0.5)
        verdict = over ? "over budget" : unmeasured ? "not all measured (" unmeasured ")" : "within budget"
        print line " -> " verdict
    }
    function item(name, measured, value, limit) {
        if (!measured) { unmeasured++; return " " name "=unmeasured" }
        if (value > limit) over++
        return sprintf(" %s=%s(%.1f<=%s)", name, value > limit ? "OVER" : "ok", value, limit)
    }' counted="$counted" "$TMP/requests" "$TMP/onsets"
