#!/usr/bin/env bash
# Measures what the real game costs a player's machine: it runs the binary under its own
# Xvfb, plays it with the mouse for a while and prints CPU, memory, start and tick figures.
#
# One run:
#   1. start Xvfb (black root, so that the game's first frame is told apart from nothing);
#   2. start the game (cwd: an empty folder, SDL's dummy audio driver unless --audio);
#   3. grab the screen with xwd until it shows anything: the first frame seen (with the
#      probes, only once the start is over);
#   4. play for --seconds: the mouse moves over the court every 50 ms, and every 0.5 s
#      a "y" is typed, which answers "Yes" when the game-over question is up (and means
#      nothing to the game otherwise); the game's and the X server's CPU time are read
#      from /proc at both ends, the resident memory every 0.5 s;
#   5. stop all input and wait until the game stops drawing (its main thread stops
#      waking: the game-over question is up with the timer off), then count the main
#      thread's context switches over --box-seconds: its wake-ups while the box waits;
#   6. Esc answers the box with No, which ends the game.
# Then, in the same run and with the same input, the team's waiting floor program
# (`floor idle`: an SDL2 program that only waits for events and redraws its window
# after each batch of them), and with --pointer-rate also the game with a steady
# stream of pointer moves on top of the play's: their CPU beside the game's, as ratios.
# As root, with perf, the CPU of every thread (those that ended during the play too)
# and the system calls and context switches of the main thread and of all threads
# are counted by the kernel (perf stat); without perf the CPU is summed over the
# threads alive at both ends, and the system calls are not counted.
# As root, with perf, it also places uprobes on the game's tick handler, on its message
# box and on the backend's present, and records them system-wide with the exec of the
# game: the exact time from exec to the first frame, and every tick's time during play
# (the rate, the shortest and longest gap). Each uprobe hit costs the game about 2 us
# (~0.03 % of a core at 64 ticks and 64 presents a second); --no-probes leaves them out.
#
# Output: one line of key=value per run, then with several runs the median of each.
#   cpu_pct          the game, all its threads, % of one core over the play (with the
#                    probes on, from a second play of the same input without them)
#   xserver_cpu_pct  Xvfb over the same time
#   peak_rss_mb      the game's VmHWM at the end of play (its peak since exec)
#   play_rss_mb      the highest VmRSS sampled during play
#   first_frame_ms   exec -> the first present has returned, the frame is with the X
#                    server (probes); else "~" and the screen grab's figure
#   first_seen_ms    spawn -> the first xwd grab that shows the frame (an upper bound;
#                    one grab takes ~25 ms); with the probes the screen is grabbed only
#                    after 1.5 s, so that the grabs do not slow the start: "<1500" or so
#   tick_hz          ticks per second of play, counted while the timer runs (pauses of
#                    the game-over question left out)
#   tick_min_ms tick_max_ms  the shortest and the longest gap between two ticks of play
#   tick_bursts      gaps shorter than half a period (a catch-up would show here)
#   pauses           how often the question stopped the timer during play
#   tick_to_screen_us  the median time from a tick's start to the end of the present
#                    that shows it (handler, paint, the request written to the X server)
#   box_wakeups_hz   the main thread's context switches a second while the box waits
#   box_all_wakeups_hz  the same for all its threads (the audio thread included)
#   main_syscalls_per_tick  system calls of the main thread during the play, per timer
#                    period (1/64 s); all_syscalls_per_tick the same for all threads
#   main_wakeups_hz all_wakeups_hz  context switches a second during the play
#   floor_cpu_pct floor_xserver_cpu_pct floor_peak_rss_mb  the floor program, same input
#   cpu_ratio        game CPU / floor CPU; total_ratio (game + X) / (floor + X)
#   stream_cpu_pct stream_xserver_cpu_pct  the game with --pointer-rate moves a second
#                    on top of the play's; stream_extra_ratio (stream - play) / play CPU
#   load             the machine's load average when the run began: other work on the
#                    machine changes what a wake-up costs, so compare runs made at a
#                    like load
#
# The last line checks the medians against the budget (see docs/performance.md).
#
# The floor and the pointer stream are the team's measuring programs (floor.c and
# pointer-stream.c in ../shared/tools beside the project): they are built from there
# with gcc when present, or given with --floor / --pointer-stream. They are no part
# of the project and nothing else depends on them.
#
# Needs: Xvfb (xvfb), xdotool, xdpyinfo (x11-utils), xwd (x11-apps); perf (linux-perf)
# and root for the probes and the counters; gcc, SDL2 and libXtst to build the floor
# and the stream; pulseaudio for --pulse.
set -u -o pipefail

PROG=${0##*/}
REPO=$(cd "$(dirname "$0")/.." && pwd)

usage() {
    cat <<EOF
Usage: $PROG [options]
  -b, --binary PATH     the game (default: $REPO/build/palumek)
  -r, --runs N          runs, then the median of each figure (default 3)
  -t, --seconds S       seconds of play (default 20)
      --box-seconds S   seconds of counting wake-ups while the box waits (default 10)
  -g, --size WxH        screen size (default 1024x768)
      --audio           let SDL pick its real audio driver (default: dummy)
      --pulse           start a private PulseAudio server with a null sink and play
                        through it (a real sound server, no sound card needed)
      --floor PATH      the floor program (default: built from ../shared/tools/floor.c)
      --no-floor        no floor run, no ratios
      --pointer-rate N  also play with N pointer moves a second on top (e.g. 1000)
      --pointer-stream PATH  the program that makes them (default: built from
                        ../shared/tools/pointer-stream.c)
      --no-probes       no uprobes: no exact first frame and no tick figures
      --keep            keep the logs and screen grabs (printed at the end)
  -v, --verbose         progress on stderr
  -h, --help
EOF
}

BIN=$REPO/build/palumek RUNS=3 SECONDS_PLAY=20 BOX_SECONDS=10 GEOM=1024x768 AUDIO=dummy
PROBES=1 KEEP=0 VERBOSE=0 FLOOR='' NO_FLOOR=0 STREAM_RATE=0 STREAM=''
SHARED_TOOLS=$(cd "$REPO/.." && pwd)/shared/tools
while [[ $# -gt 0 ]]; do
    case $1 in
    -b | --binary) BIN=$2; shift 2 ;;
    -r | --runs) RUNS=$2; shift 2 ;;
    -t | --seconds) SECONDS_PLAY=$2; shift 2 ;;
    --box-seconds) BOX_SECONDS=$2; shift 2 ;;
    -g | --size) GEOM=$2; shift 2 ;;
    --audio) AUDIO=native; shift ;;
    --pulse) AUDIO=pulse; shift ;;
    --floor) FLOOR=$2; shift 2 ;;
    --no-floor) NO_FLOOR=1; shift ;;
    --pointer-rate) STREAM_RATE=$2; shift 2 ;;
    --pointer-stream) STREAM=$2; shift 2 ;;
    --no-probes) PROBES=0; shift ;;
    --keep) KEEP=1; shift ;;
    -v | --verbose) VERBOSE=1; shift ;;
    -h | --help) usage; exit 0 ;;
    *) echo "$PROG: unknown argument $1 (see --help)" >&2; exit 2 ;;
    esac
done
[[ $RUNS =~ ^[1-9][0-9]*$ && $SECONDS_PLAY =~ ^[1-9][0-9]*$ && $BOX_SECONDS =~ ^[1-9][0-9]*$ ]] ||
    { echo "$PROG: --runs, --seconds and --box-seconds take whole numbers above 0" >&2; exit 2; }
[[ $GEOM =~ ^([0-9]+)x([0-9]+)$ ]] || { echo "$PROG: --size wants WxH" >&2; exit 2; }
SCR_W=${BASH_REMATCH[1]} SCR_H=${BASH_REMATCH[2]}
[[ -x $BIN ]] || { echo "$PROG: no game at $BIN (build it, or give --binary)" >&2; exit 2; }
BIN=$(cd "$(dirname "$BIN")" && pwd)/$(basename "$BIN")
for tool in Xvfb xdotool xdpyinfo xwd awk; do
    command -v $tool >/dev/null || { echo "$PROG: missing tool: $tool" >&2; exit 2; }
done
[[ $STREAM_RATE =~ ^[0-9]+$ ]] || { echo "$PROG: --pointer-rate takes a whole number" >&2; exit 2; }
COUNTERS=1
if [[ $(id -u) != 0 ]] || ! command -v perf >/dev/null; then
    echo "$PROG: not root or no perf: CPU of the live threads only, no system call counts" >&2
    COUNTERS=0
fi
if ((PROBES)) && { [[ $(id -u) != 0 ]] || ! command -v perf >/dev/null; }; then
    echo "$PROG: not root or no perf: no probes (no exact first frame, no tick figures)" >&2
    PROBES=0
fi

log() { ((VERBOSE)) && echo "$PROG: $*" >&2; return 0; }
now_us() { _NOW=${EPOCHREALTIME/[.,]/}; }
TMP=$(mktemp -d /tmp/bench-play.XXXXXX) || exit 1
mkfifo "$TMP/sleep.fifo" && exec {SLEEPFD}<>"$TMP/sleep.fifo"
nap() { read -r -t "$1" -u "$SLEEPFD" _ 2>/dev/null || :; } # sleeps without a process

# The team's measuring programs, built once into the scratch folder.
build_tool() { # build_tool NAME SOURCE FLAGS... -> prints the binary's path
    local name=$1 source=$2
    shift 2
    [[ -r $source ]] || return 1
    command -v gcc >/dev/null || return 1
    gcc -O2 -o "$TMP/$name" "$source" "$@" >"$TMP/$name.build.log" 2>&1 || return 1
    echo "$TMP/$name"
}
if ((!NO_FLOOR)) && [[ -z $FLOOR ]]; then
    # shellcheck disable=SC2046 # sdl2-config prints flags
    FLOOR=$(build_tool floor "$SHARED_TOOLS/floor.c" $(sdl2-config --cflags --libs 2>/dev/null)) ||
        { echo "$PROG: no floor program ($SHARED_TOOLS/floor.c, or --floor): no ratios" >&2; NO_FLOOR=1; }
fi
((!NO_FLOOR)) && [[ ! -x $FLOOR ]] && { echo "$PROG: the floor $FLOOR is no program" >&2; exit 2; }
if ((STREAM_RATE > 0)) && [[ -z $STREAM ]]; then
    STREAM=$(build_tool pointer-stream "$SHARED_TOOLS/pointer-stream.c" -lX11 -lXtst) ||
        { echo "$PROG: no pointer stream ($SHARED_TOOLS/pointer-stream.c, or --pointer-stream)" >&2; exit 2; }
fi

# The court, as the window layout places it (a maximized window at 0,0).
COURT_X=2 COURT_Y=91 COURT_W=591 COURT_H=433

# ------------------------------------------------------------------ processes ----
XPID='' GAME_PID='' CHAIN_PID='' PERF_PID='' GROUP='' PULSE_PID='' STREAM_PID=''
COUNT_PIDS=()
stop() { # stop PID: TERM, a grace period, then KILL
    local pid=$1 i
    [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null
    for ((i = 0; i < 40; i++)); do kill -0 "$pid" 2>/dev/null || break; nap 0.05; done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}
remove_probes() {
    [[ -n $GROUP ]] && perf probe -q -d "$GROUP:*" >/dev/null 2>&1
    GROUP=
}
end_run() {
    stop "$STREAM_PID"; STREAM_PID=
    stop_counters
    stop "$CHAIN_PID"; CHAIN_PID=
    stop "$GAME_PID"; GAME_PID=
    if [[ -n $PERF_PID ]]; then
        kill -INT "$PERF_PID" 2>/dev/null
        wait "$PERF_PID" 2>/dev/null
        PERF_PID=
    fi
    stop "$XPID"; XPID=
}
cleanup() {
    end_run
    remove_probes
    stop "$PULSE_PID"; PULSE_PID=
    if ((KEEP)); then echo "$PROG: logs in $TMP" >&2; else rm -rf -- "$TMP"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

start_xvfb() {
    local n i
    for ((n = 90; n < 190; n++)); do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
        Xvfb ":$n" -screen 0 "${GEOM}x24" -br -nolisten tcp -noreset >"$TMP/xvfb.log" 2>&1 &
        XPID=$!
        for ((i = 0; i < 200; i++)); do
            kill -0 "$XPID" 2>/dev/null || break
            xdpyinfo -display ":$n" >/dev/null 2>&1 && { export DISPLAY=:$n; return 0; }
            nap 0.05
        done
        stop "$XPID"; XPID=
    done
    echo "$PROG: cannot start Xvfb" >&2
    return 1
}

# CPU time in ns of all the threads of a process (their scheduler run time).
cpu_ns() {
    local t sum=0 run rest
    for t in /proc/"$1"/task/*/schedstat; do
        read -r run rest <"$t" 2>/dev/null && sum=$((sum + run))
    done
    echo $sum
}
status_field() { awk -v k="$2:" '$1 == k { print $2; exit }' "/proc/$1/status" 2>/dev/null; }
switches_of() { # voluntary + involuntary context switches of one thread
    awk '/^(non)?voluntary_ctxt_switches:/ { s += $2 } END { print s + 0 }' "$1" 2>/dev/null
}
all_switches_of() {
    local t sum=0
    for t in /proc/"$1"/task/*/status; do sum=$((sum + $(switches_of "$t"))); done
    echo $sum
}

# True when an xwd grab shows any pixel that is not black (the root is black).
grab_shows_frame() {
    local bytes=$((SCR_W * SCR_H * 4))
    xwd -silent -root -out "$TMP/grab.xwd" 2>/dev/null || return 1
    [[ $(tail -c "$bytes" "$TMP/grab.xwd" | tr -d '\0' | head -c 1 | wc -c) == 1 ]]
}

# One chain of xdotool steps: a triangle sweep over the court every 50 ms at three
# quarters of its height (above the paddle, which would take the move itself), with a
# "y" typed every tenth step.
start_play_input() {
    local steps=$((SECONDS_PLAY * 20 * 3 / 2 + 40)) k ph x y=$((COURT_Y + COURT_H * 3 / 4))
    local x0=$((COURT_X + 20)) span=$((COURT_W - 40))
    local -a chain=()
    for ((k = 0; k < steps; k++)); do
        ph=$((k % 40)); ((ph > 20)) && ph=$((40 - ph))
        x=$((x0 + span * ph / 20))
        chain+=(mousemove "$x" "$y")
        ((k % 10 == 9)) && chain+=(key y)
        chain+=(sleep 0.05)
    done
    xdotool "${chain[@]}" >/dev/null 2>&1 &
    CHAIN_PID=$!
}

# The kernel's counters over the play: CPU time of all threads (ended ones too), system
# calls and context switches of all threads and of the main thread alone.
start_counters() { # start_counters PID PREFIX
    ((COUNTERS)) || return 0
    perf stat -x, -e task-clock,raw_syscalls:sys_enter,context-switches -p "$1" \
        -o "$TMP/$2.all.csv" >/dev/null 2>&1 &
    COUNT_PIDS+=($!)
    perf stat -x, --no-inherit -e raw_syscalls:sys_enter,context-switches -t "$1" \
        -o "$TMP/$2.main.csv" >/dev/null 2>&1 &
    COUNT_PIDS+=($!)
    nap 0.2 # perf attaches
}
stop_counters() {
    local pid
    for pid in "${COUNT_PIDS[@]}"; do kill -INT "$pid" 2>/dev/null; done
    for pid in "${COUNT_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
    COUNT_PIDS=()
}
counter_of() { # counter_of FILE EVENT -> the count, or NA
    awk -F, -v e="$2" '$3 == e || $4 == e { v = $1 } END { print (v == "" || v ~ /not/) ? "NA" : v }' \
        "$1" 2>/dev/null || echo NA
}
per_second() { # per_second COUNT MICROSECONDS DIVISOR FORMAT
    awk -v c="$1" -v w="$2" -v d="$3" -v f="$4" 'BEGIN { if (c == "NA") print "NA"; else printf f, c / (w / 1e6) / d }'
}

# A private PulseAudio server with a null sink, for --pulse.
start_pulse() {
    command -v pulseaudio >/dev/null || { echo "$PROG: --pulse needs pulseaudio" >&2; return 1; }
    mkdir -p "$TMP/pulse"
    cat >"$TMP/pulse/bench.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$TMP/pulse/native
load-module module-null-sink sink_name=bench
set-default-sink bench
PA
    HOME=$TMP/pulse PULSE_RUNTIME_PATH=$TMP/pulse pulseaudio -n -F "$TMP/pulse/bench.pa" \
        --daemonize=no --exit-idle-time=-1 >"$TMP/pulse/log" 2>&1 &
    PULSE_PID=$!
    local i
    for ((i = 0; i < 100; i++)); do
        [[ -S $TMP/pulse/native ]] && { export PULSE_SERVER=unix:$TMP/pulse/native; return 0; }
        kill -0 "$PULSE_PID" 2>/dev/null || break
        nap 0.05
    done
    echo "$PROG: PulseAudio did not start (see --keep: pulse/log)" >&2
    return 1
}

# Waits for the first frame of whatever runs on the screen: the first grab that is not
# all black. Prints the milliseconds since the spawn time given, or NA.
first_frame_seen() { # first_frame_seen PID SPAWN_US
    local i
    for ((i = 0; i < 400; i++)); do
        kill -0 "$1" 2>/dev/null || break
        if grab_shows_frame; then now_us; echo $(((_NOW - $2) / 1000)); return; fi
    done
    echo NA
}

# One session of another program, or of the game with the pointer stream, under its
# own Xvfb with the play's input: its CPU and the X server's over the play, its peak
# memory, its system calls. Sets S_CPU S_XCPU S_HWM S_MAIN_SYS S_ALL_SYS.
side_session() { # side_session NAME STREAM_RATE COMMAND...
    local name=$1 rate=$2
    shift 2
    S_CPU=NA S_XCPU=NA S_HWM=NA S_MAIN_SYS=NA S_ALL_SYS=NA
    start_xvfb || return 1
    xdotool mousemove $((SCR_W - 1)) $((SCR_H - 1)) >/dev/null 2>&1
    local spawn pid
    mkdir -p "$TMP/cwd"
    now_us; spawn=$_NOW
    (
        cd "$TMP/cwd" || exit 1
        [[ $AUDIO == dummy ]] && export SDL_AUDIODRIVER=dummy
        [[ $AUDIO == pulse ]] && export SDL_AUDIODRIVER=pulseaudio
        export SDL_FRAMEBUFFER_ACCELERATION=0
        exec "$@" >"$TMP/$name.log" 2>&1 </dev/null
    ) &
    GAME_PID=$!
    pid=$GAME_PID
    if [[ $(first_frame_seen "$pid" "$spawn") == NA ]]; then
        echo "$PROG: $name showed nothing (see --keep: $name.log)" >&2
        end_run
        return 1
    fi
    nap 1
    local c0 c1 x0 x1 p0 p1
    start_play_input
    ((rate > 0)) && { "$STREAM" "$rate" $((SECONDS_PLAY + 5)) >/dev/null 2>&1 & STREAM_PID=$!; }
    start_counters "$pid" "$name"
    now_us; p0=$_NOW
    c0=$(cpu_ns "$pid"); x0=$(cpu_ns "$XPID")
    nap "$SECONDS_PLAY"
    c1=$(cpu_ns "$pid"); x1=$(cpu_ns "$XPID")
    now_us; p1=$_NOW
    S_HWM=$(status_field "$pid" VmHWM)
    stop_counters
    stop "$STREAM_PID"; STREAM_PID=
    stop "$CHAIN_PID"; CHAIN_PID=
    xdotool keyup y >/dev/null 2>&1
    S_CPU=$(awk -v c=$((c1 - c0)) -v w=$((p1 - p0)) 'BEGIN { printf "%.2f", c / w / 10 }')
    S_XCPU=$(awk -v c=$((x1 - x0)) -v w=$((p1 - p0)) 'BEGIN { printf "%.2f", c / w / 10 }')
    S_HWM=$(awk -v k="${S_HWM:-0}" 'BEGIN { printf "%.1f", k / 1024 }')
    if ((COUNTERS)); then
        local task
        task=$(counter_of "$TMP/$name.all.csv" task-clock)
        [[ $task != NA ]] && S_CPU=$(awk -v c="$task" -v w=$((p1 - p0)) 'BEGIN { printf "%.2f", c * 1e6 / w / 10 }')
        S_MAIN_SYS=$(per_second "$(counter_of "$TMP/$name.main.csv" raw_syscalls:sys_enter)" $((p1 - p0)) 64 %.1f)
        S_ALL_SYS=$(per_second "$(counter_of "$TMP/$name.all.csv" raw_syscalls:sys_enter)" $((p1 - p0)) 64 %.1f)
    fi
    end_run
    log "$name: cpu $S_CPU %, X $S_XCPU %, rss $S_HWM MB"
}

add_probes() {
    local tick box present def
    local -a symbols
    mapfile -t symbols < <(nm "$BIN" 2>/dev/null | awk '$2 ~ /^[Tt]$/ && $3 !~ /\./ { print $3 }')
    tick=$(printf '%s\n' "${symbols[@]}" | grep -m1 '^_ZN6Tform111Timer1TimerE')
    box=$(printf '%s\n' "${symbols[@]}" | grep -m1 '^_ZN3vcl7ShowBoxE')
    present=$(printf '%s\n' "${symbols[@]}" | grep -m1 '^_ZN7backend10SdlBackend7presentE')
    if [[ -z $tick || -z $box || -z $present ]]; then
        echo "$PROG: no symbols for the tick, the box or the present: no probes" >&2
        return 1
    fi
    # perf places its probes through tracefs, which some systems do not mount by themselves.
    if [[ ! -e /sys/kernel/tracing/uprobe_events ]] &&
        ! mount -t tracefs nodev /sys/kernel/tracing 2>/dev/null; then
        echo "$PROG: tracefs is not mounted and cannot be: no probes" >&2
        return 1
    fi
    GROUP=palumek_bench_$$
    # The present's end: the backend has written the frame's request to the X server.
    for def in "-x $BIN --no-demangle -a $GROUP:tick=$tick" "-x $BIN --no-demangle -a $GROUP:box=$box" \
        "-x $BIN --no-demangle -a $GROUP:present=$present%return"; do
        # shellcheck disable=SC2086 # the words of each definition are perf's arguments
        perf probe -q $def >/dev/null 2>&1 || {
            echo "$PROG: perf probe failed: no probes" >&2
            remove_probes
            return 1
        }
    done
}

# ------------------------------------------------------------------------ run ----
declare -a RESULTS=()
one_run() {
    local run=$1
    local first_seen=NA first_frame=NA cpu=NA xcpu=NA hwm=NA prss=NA box=NA boxall=NA
    local tick_hz=NA tick_min=NA tick_max=NA bursts=NA pauses=NA latency=NA status=ok load
    local main_sys=NA all_sys=NA main_wake=NA all_wake=NA
    local floor_cpu=NA floor_xcpu=NA floor_hwm=NA stream_cpu=NA stream_xcpu=NA
    read -r load _ </proc/loadavg
    start_xvfb || return 1
    xdotool mousemove $((SCR_W - 1)) $((SCR_H - 1)) >/dev/null 2>&1
    if [[ -n $GROUP ]]; then
        # Started with its events off; "enable" is acknowledged once they are on, so
        # that nothing of the game's start is missed.
        rm -f "$TMP/perf.ctl" "$TMP/perf.ack"
        mkfifo "$TMP/perf.ctl" "$TMP/perf.ack"
        perf record -q -a -D -1 --control "fifo:$TMP/perf.ctl,$TMP/perf.ack" -k CLOCK_MONOTONIC \
            -e sched:sched_process_exec -e "$GROUP:tick" -e "$GROUP:present__return" \
            -e "$GROUP:box" -o "$TMP/perf.data" >"$TMP/perf.log" 2>&1 &
        PERF_PID=$!
        local ctl ack reply=
        exec {ctl}<>"$TMP/perf.ctl" {ack}<>"$TMP/perf.ack"
        echo enable >&"$ctl"
        read -r -t 20 -u "$ack" reply
        exec {ctl}>&- {ack}<&-
        [[ $reply == ack ]] || echo "$PROG: perf did not start recording; no tick figures" >&2
    fi
    mkdir -p "$TMP/cwd"
    (
        cd "$TMP/cwd" || exit 1
        [[ $AUDIO == dummy ]] && export SDL_AUDIODRIVER=dummy
        [[ $AUDIO == pulse ]] && export SDL_AUDIODRIVER=pulseaudio
        echo "${EPOCHREALTIME/[.,]/}" >"$TMP/spawn"
        exec "$BIN" >"$TMP/game.log" 2>&1 </dev/null
    ) &
    GAME_PID=$!
    local game=$GAME_PID

    # The first frame: grabbed until the screen is no longer all black. A grab keeps the
    # X server busy for ~20 ms, which delays the game's own requests while it starts;
    # with the probes timing the frame exactly, the screen is grabbed only once the
    # start is over, to see that the frame is there.
    local t_spawn i
    for ((i = 0; i < 100; i++)); do [[ -s $TMP/spawn ]] && break; nap 0.001; done
    t_spawn=$(<"$TMP/spawn")
    [[ -n $GROUP ]] && nap 1.5
    for ((i = 0; i < 400; i++)); do
        kill -0 "$GAME_PID" 2>/dev/null || { status=exited; break; }
        if grab_shows_frame; then
            now_us; first_seen=$(((_NOW - t_spawn) / 1000)); break
        fi
    done
    [[ -n $GROUP && $first_seen != NA ]] && first_seen="<$first_seen"
    [[ $first_seen == NA && $status == ok ]] && status=no_frame
    log "run $run: first frame seen after $first_seen ms"

    if [[ $status == ok ]]; then
        nap 1
        # The play.
        local c0 x0 c1 x1 p0 p1 rss
        start_play_input
        start_counters "$GAME_PID" game
        now_us; p0=$_NOW
        c0=$(cpu_ns "$GAME_PID"); x0=$(cpu_ns "$XPID")
        prss=0
        while :; do
            now_us; ((_NOW - p0 >= SECONDS_PLAY * 1000000)) && break
            kill -0 "$GAME_PID" 2>/dev/null || { status=exited; break; }
            rss=$(status_field "$GAME_PID" VmRSS); ((${rss:-0} > prss)) && prss=$rss
            nap 0.5
        done
        c1=$(cpu_ns "$GAME_PID"); x1=$(cpu_ns "$XPID")
        now_us; p1=$_NOW
        stop_counters
        hwm=$(status_field "$GAME_PID" VmHWM)
        stop "$CHAIN_PID"; CHAIN_PID=
        # Stopped between the press and the release of a "y", the key would stay down and
        # repeat, answering every question at once.
        xdotool keyup y >/dev/null 2>&1
        cpu=$(awk -v c=$((c1 - c0)) -v w=$((p1 - p0)) 'BEGIN { printf "%.2f", c / w / 10 }')
        xcpu=$(awk -v c=$((x1 - x0)) -v w=$((p1 - p0)) 'BEGIN { printf "%.2f", c / w / 10 }')
        hwm=$(awk -v k="${hwm:-0}" 'BEGIN { printf "%.1f", k / 1024 }')
        prss=$(awk -v k="$prss" 'BEGIN { printf "%.1f", k / 1024 }')
        if ((COUNTERS)); then
            local task
            task=$(counter_of "$TMP/game.all.csv" task-clock)
            [[ $task != NA ]] && cpu=$(awk -v c="$task" -v w=$((p1 - p0)) 'BEGIN { printf "%.2f", c * 1e6 / w / 10 }')
            main_sys=$(per_second "$(counter_of "$TMP/game.main.csv" raw_syscalls:sys_enter)" $((p1 - p0)) 64 %.1f)
            all_sys=$(per_second "$(counter_of "$TMP/game.all.csv" raw_syscalls:sys_enter)" $((p1 - p0)) 64 %.1f)
            main_wake=$(per_second "$(counter_of "$TMP/game.main.csv" context-switches)" $((p1 - p0)) 1 %.1f)
            all_wake=$(per_second "$(counter_of "$TMP/game.all.csv" context-switches)" $((p1 - p0)) 1 %.1f)
        fi
        echo "$p0 $p1" >"$TMP/play"
        log "run $run: play over, cpu $cpu %, X $xcpu %"
    fi

    if [[ $status == ok ]]; then
        # Waits for the game-over question: a whole second in which the main thread
        # hardly wakes (no tick, no paint; in play it wakes over 64 times a second; the
        # picture may go to the X server by send calls, which /proc's write count does
        # not see). With no input the last lives run out, unless the paddle stands where
        # the ball keeps coming down: so every 2 s it is put somewhere else along the
        # court (and left there, so that the quiet can be seen).
        local w0 w1 quiet=0 y=$((COURT_Y + COURT_H * 3 / 4))
        local main_status=/proc/$GAME_PID/task/$GAME_PID/status
        w0=$(switches_of "$main_status")
        for ((i = 1; i <= 240 && quiet < 4; i++)); do
            nap 0.25
            w1=$(switches_of "$main_status")
            if ((w1 - w0 <= 1)); then ((quiet++)); else quiet=0; fi
            if ((i % 8 == 0 && quiet == 0)); then
                xdotool mousemove $((COURT_X + 10 + (i * 211) % (COURT_W - 20))) "$y" >/dev/null 2>&1
            fi
            w0=$(switches_of "$main_status")
        done
        if ((quiet >= 4)); then
            local s0 s1 a0 a1
            s0=$(switches_of "/proc/$GAME_PID/task/$GAME_PID/status"); a0=$(all_switches_of "$GAME_PID")
            nap "$BOX_SECONDS"
            s1=$(switches_of "/proc/$GAME_PID/task/$GAME_PID/status"); a1=$(all_switches_of "$GAME_PID")
            box=$(awk -v d=$((s1 - s0)) -v s="$BOX_SECONDS" 'BEGIN { printf "%.1f", d / s }')
            boxall=$(awk -v d=$((a1 - a0)) -v s="$BOX_SECONDS" 'BEGIN { printf "%.1f", d / s }')
            ((KEEP)) && xwd -silent -root -out "$TMP/box-run$run.xwd" 2>/dev/null
            xdotool key Escape >/dev/null 2>&1 # "No": the game ends
            for ((i = 0; i < 60; i++)); do kill -0 "$GAME_PID" 2>/dev/null || break; nap 0.05; done
        else
            status=no_box
            ((KEEP)) && xwd -silent -root -out "$TMP/nobox-run$run.xwd" 2>/dev/null
        fi
        log "run $run: box wake-ups $box /s (all threads $boxall /s)"
    fi
    end_run

    if [[ -n $GROUP && -s $TMP/perf.data && -s $TMP/play ]]; then
        read -r p0 p1 <"$TMP/play"
        perf script -i "$TMP/perf.data" -F pid,time,event,trace 2>/dev/null |
            awk -v pid="$game" -v bin="$BIN" -v spawn="$t_spawn" -v p0="$p0" -v p1="$p1" \
                -v latencies="$TMP/latencies" '
            BEGIN { n = 0 }
            $1 != pid { next }
            { t = $2; sub(/:$/, "", t); t *= 1e6 }          # microseconds, monotonic
            $3 ~ /sched_process_exec/ && index($0, "filename=" bin " ") { ex = t; next }
            ex == "" { next }
            $3 ~ /present__return/ && first == "" { first = t }
            # play times are wall clock; the spawn ties the two clocks together
            { w = t - ex + spawn; if (w < p0 || w > p1) next }
            $3 ~ /present__return/ {                        # the frame that shows a tick
                if (open != "") print t - open > latencies
                open = ""; next
            }
            $3 ~ /:box:/ { boxed = 1; open = ""; next }     # a box opens within a tick
            $3 ~ /:tick:/ { ticks[n] = t; paused[n] = boxed; boxed = 0; n++; open = t }
            END {
                if (ex == "") { print "NA NA NA NA NA NA"; exit }
                ff = first == "" ? "NA" : sprintf("%.1f", (first - ex) / 1000)
                period = 15625; busy = 0; gaps = 0; pauses = 0; bursts = 0
                mn = ""; mx = ""
                for (i = 1; i < n; i++) {
                    d = ticks[i] - ticks[i - 1]
                    if (paused[i]) { pauses++; continue }    # the question was up between them
                    busy += d; gaps++
                    if (d < period / 2) bursts++
                    if (d < period / 2 || d > period * 3 / 2)
                        printf "gap of %.2f ms at %.3f s of play\n", d / 1000,
                               (ticks[i] - ex + spawn - p0) / 1e6 > "/dev/stderr"
                    if (mn == "" || d < mn) mn = d
                    if (mx == "" || d > mx) mx = d
                }
                if (gaps == 0) { print ff, "NA NA NA NA", pauses; exit }
                printf "%s %.3f %.2f %.2f %d %d\n", ff, gaps / busy * 1e6, mn / 1000, mx / 1000,
                       bursts, pauses
            }' >"$TMP/ticks" 2>"$TMP/gaps"
        ((VERBOSE)) && sed "s/^/$PROG: run $run: /" "$TMP/gaps" >&2
        read -r first_frame tick_hz tick_min tick_max bursts pauses <"$TMP/ticks"
        [[ -s $TMP/latencies ]] && latency=$(sort -n "$TMP/latencies" |
            awk '{ a[NR] = $1 } END { printf "%.0f", a[int((NR + 1) / 2)] }')
    fi
    [[ $first_frame == NA ]] && first_frame="~$first_seen"

    # The floor and the pointer stream, right after, with the same input. The probes
    # cost the game CPU of its own, so with them the game plays once more without.
    local play_cpu=$cpu play_xcpu=$xcpu
    if ((!NO_FLOOR || STREAM_RATE > 0)) && [[ -n $GROUP ]] && side_session play 0 "$BIN"; then
        play_cpu=$S_CPU play_xcpu=$S_XCPU
    fi
    if ((!NO_FLOOR)) && side_session floor 0 "$FLOOR" idle; then
        floor_cpu=$S_CPU floor_xcpu=$S_XCPU floor_hwm=$S_HWM
    fi
    if ((STREAM_RATE > 0)) && side_session stream "$STREAM_RATE" "$BIN"; then
        stream_cpu=$S_CPU stream_xcpu=$S_XCPU
    fi
    local ratio total stream_extra
    ratio=$(awk -v g="$play_cpu" -v f="$floor_cpu" 'BEGIN { if (g == "NA" || f == "NA" || f == 0) print "NA"; else printf "%.2f", g / f }')
    total=$(awk -v g="$play_cpu" -v x="$play_xcpu" -v f="$floor_cpu" -v y="$floor_xcpu" \
        'BEGIN { if (g == "NA" || f == "NA" || f + y == 0) print "NA"; else printf "%.2f", (g + x) / (f + y) }')
    stream_extra=$(awk -v g="$play_cpu" -v s="$stream_cpu" 'BEGIN { if (g == "NA" || s == "NA" || g == 0) print "NA"; else printf "%.2f", (s - g) / g }')

    RESULTS+=("$play_cpu $play_xcpu $hwm $prss $first_frame $first_seen $tick_hz $tick_min $tick_max $bursts $pauses $latency $box $boxall $main_sys $all_sys $main_wake $all_wake $floor_cpu $floor_xcpu $floor_hwm $ratio $total $stream_cpu $stream_xcpu $stream_extra")
    printf 'run=%d status=%s load=%s cpu_pct=%s xserver_cpu_pct=%s peak_rss_mb=%s play_rss_mb=%s first_frame_ms=%s first_seen_ms=%s tick_hz=%s tick_min_ms=%s tick_max_ms=%s tick_bursts=%s pauses=%s tick_to_screen_us=%s box_wakeups_hz=%s box_all_wakeups_hz=%s main_syscalls_per_tick=%s all_syscalls_per_tick=%s main_wakeups_hz=%s all_wakeups_hz=%s floor_cpu_pct=%s floor_xserver_cpu_pct=%s floor_peak_rss_mb=%s cpu_ratio=%s total_ratio=%s stream_cpu_pct=%s stream_xserver_cpu_pct=%s stream_extra_ratio=%s\n' \
        "$run" "$status" "$load" "$play_cpu" "$play_xcpu" "$hwm" "$prss" "$first_frame" "$first_seen" "$tick_hz" \
        "$tick_min" "$tick_max" "$bursts" "$pauses" "$latency" "$box" "$boxall" "$main_sys" "$all_sys" \
        "$main_wake" "$all_wake" "$floor_cpu" "$floor_xcpu" "$floor_hwm" "$ratio" "$total" \
        "$stream_cpu" "$stream_xcpu" "$stream_extra"
    if ((KEEP)); then
        for f in game.log perf.data ticks; do [[ -e $TMP/$f ]] && mv "$TMP/$f" "$TMP/run$run-$f"; done
    fi
    rm -f "$TMP/play" "$TMP/spawn" "$TMP/perf.data" "$TMP/grab.xwd" "$TMP/latencies"
}

[[ $AUDIO == pulse ]] && { start_pulse || exit 1; }
((PROBES)) && add_probes
log "game $BIN, $RUNS runs of $SECONDS_PLAY s at $GEOM, audio $AUDIO, probes $PROBES"
for ((r = 1; r <= RUNS; r++)); do one_run "$r"; done

# The median of each figure over the runs (a figure missing in a run is left out), and
# the budget checked against the medians; the first frame against every run.
printf '%s\n' "${RESULTS[@]}" | awk -v runs="$RUNS" '
    { for (i = 1; i <= NF; i++) { v = $i; sub(/^[~<]/, "", v); if (v != "NA") col[i, cnt[i]++] = v } }
    function median(i,   n, a, j, k, t) {
        n = cnt[i]; if (n == 0) return "NA"
        for (j = 0; j < n; j++) a[j] = col[i, j] + 0
        for (j = 1; j < n; j++) for (k = j; k > 0 && a[k - 1] > a[k]; k--) { t = a[k]; a[k] = a[k - 1]; a[k - 1] = t }
        return n % 2 ? a[(n - 1) / 2] : (a[n / 2 - 1] + a[n / 2]) / 2
    }
    function worst(i,   j, w) { w = "NA"; for (j = 0; j < cnt[i]; j++) if (w == "NA" || col[i, j] + 0 > w) w = col[i, j] + 0; return w }
    function check(name, value, limit) {
        if (value == "NA") { line = line " " name "=unmeasured"; return }
        ok = value + 0 <= limit
        line = line sprintf(" %s=%s(%s<=%s)", name, ok ? "ok" : "OVER", value, limit)
        if (!ok) over++
    }
    END {
        split("cpu_pct xserver_cpu_pct peak_rss_mb play_rss_mb first_frame_ms first_seen_ms tick_hz tick_min_ms tick_max_ms tick_bursts pauses tick_to_screen_us box_wakeups_hz box_all_wakeups_hz main_syscalls_per_tick all_syscalls_per_tick main_wakeups_hz all_wakeups_hz floor_cpu_pct floor_xserver_cpu_pct floor_peak_rss_mb cpu_ratio total_ratio stream_cpu_pct stream_xserver_cpu_pct stream_extra_ratio", name)
        if (runs > 1) {
            line = "median_of=" runs
            for (i = 1; i <= 26; i++) line = line " " name[i] "=" median(i)
            print line
        }
        line = "budget:"; over = 0
        check("cpu_ratio", median(22), 1.0)
        check("total_ratio", median(23), 1.0)
        check("peak_rss_mb", median(3), 25)
        check("first_frame_ms_worst", worst(5), 100)
        check("box_all_wakeups_hz", median(14), 2)
        check("main_syscalls_per_tick", median(15), 4)
        check("stream_extra_ratio", median(26), 1.0)
        print line (over ? " -> over budget" : " -> within budget")
    }'
