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
#   5. stop all input and wait until the game stops drawing (its write calls to the X
#      server stop: the game-over question is up with the timer off), then count the main
#      thread's context switches over --box-seconds: its wake-ups while the box waits;
#   6. Esc answers the box with No, which ends the game.
# As root, with perf, it also places uprobes on the game's tick handler, on its message
# box and on SDL's window update, and records them system-wide with the exec of the
# game: the exact time from exec to the first frame, and every tick's time during play
# (the rate, the shortest and longest gap). Each uprobe hit costs the game about 2 us
# (~0.03 % of a core at 64 ticks and 64 presents a second); --no-probes leaves them out.
#
# Output: one line of key=value per run, then with several runs the median of each.
#   cpu_pct          the game, all its threads, % of one core over the play
#   xserver_cpu_pct  Xvfb over the same time
#   peak_rss_mb      the game's VmHWM at the end of play (its peak since exec)
#   play_rss_mb      the highest VmRSS sampled during play
#   first_frame_ms   exec -> SDL's first window update has returned, the frame is with
#                    the X server (probes); else "~" and the screen grab's figure
#   first_seen_ms    spawn -> the first xwd grab that shows the frame (an upper bound;
#                    one grab takes ~25 ms); with the probes the screen is grabbed only
#                    after 1.5 s, so that the grabs do not slow the start: "<1500" or so
#   tick_hz          ticks per second of play, counted while the timer runs (pauses of
#                    the game-over question left out)
#   tick_min_ms tick_max_ms  the shortest and the longest gap between two ticks of play
#   tick_bursts      gaps shorter than half a period (a catch-up would show here)
#   pauses           how often the question stopped the timer during play
#   tick_to_screen_us  the median time from a tick's start to the end of SDL's update
#                    of the window that shows it (handler, paint, present, X server)
#   box_wakeups_hz   the main thread's context switches a second while the box waits
#   box_all_wakeups_hz  the same for all its threads (the audio thread included)
#   load             the machine's load average when the run began: other work on the
#                    machine changes what a wake-up costs, so compare runs made at a
#                    like load
#
# Needs: Xvfb (xvfb), xdotool, xdpyinfo (x11-utils), xwd (x11-apps); perf (linux-perf)
# and root for the probes.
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
      --no-probes       no uprobes: no exact first frame and no tick figures
      --keep            keep the logs and screen grabs (printed at the end)
  -v, --verbose         progress on stderr
  -h, --help
EOF
}

BIN=$REPO/build/palumek RUNS=3 SECONDS_PLAY=20 BOX_SECONDS=10 GEOM=1024x768 AUDIO=dummy
PROBES=1 KEEP=0 VERBOSE=0
while [[ $# -gt 0 ]]; do
    case $1 in
    -b | --binary) BIN=$2; shift 2 ;;
    -r | --runs) RUNS=$2; shift 2 ;;
    -t | --seconds) SECONDS_PLAY=$2; shift 2 ;;
    --box-seconds) BOX_SECONDS=$2; shift 2 ;;
    -g | --size) GEOM=$2; shift 2 ;;
    --audio) AUDIO=native; shift ;;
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
if ((PROBES)) && { [[ $(id -u) != 0 ]] || ! command -v perf >/dev/null; }; then
    echo "$PROG: not root or no perf: no probes (no exact first frame, no tick figures)" >&2
    PROBES=0
fi

log() { ((VERBOSE)) && echo "$PROG: $*" >&2; return 0; }
now_us() { _NOW=${EPOCHREALTIME/[.,]/}; }
TMP=$(mktemp -d /tmp/bench-play.XXXXXX) || exit 1
mkfifo "$TMP/sleep.fifo" && exec {SLEEPFD}<>"$TMP/sleep.fifo"
nap() { read -r -t "$1" -u "$SLEEPFD" _ 2>/dev/null || :; } # sleeps without a process

# The court, as the window layout places it (a maximized window at 0,0).
COURT_X=2 COURT_Y=91 COURT_W=591 COURT_H=433

# ------------------------------------------------------------------ processes ----
XPID='' GAME_PID='' CHAIN_PID='' PERF_PID='' GROUP=''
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
writes_of() { awk '$1 == "syscw:" { print $2 }' "/proc/$1/io" 2>/dev/null; }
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

add_probes() {
    local tick box sdl def
    local -a symbols
    mapfile -t symbols < <(nm "$BIN" 2>/dev/null | awk '$2 ~ /^[Tt]$/ && $3 !~ /\./ { print $3 }')
    tick=$(printf '%s\n' "${symbols[@]}" | grep -m1 '^_ZN6Tform111Timer1TimerE')
    box=$(printf '%s\n' "${symbols[@]}" | grep -m1 '^_ZN3vcl7ShowBoxE')
    sdl=$(ldd "$BIN" 2>/dev/null | awk '$1 ~ /^libSDL2-2\.0\.so/ { print $3; exit }')
    if [[ -z $tick || -z $box || -z $sdl ]]; then
        echo "$PROG: no symbols for the tick or the box, or no SDL2 library: no probes" >&2
        return 1
    fi
    # perf places its probes through tracefs, which some systems do not mount by themselves.
    if [[ ! -e /sys/kernel/tracing/uprobe_events ]] &&
        ! mount -t tracefs nodev /sys/kernel/tracing 2>/dev/null; then
        echo "$PROG: tracefs is not mounted and cannot be: no probes" >&2
        return 1
    fi
    GROUP=palumek_bench_$$
    # The present's end is SDL's: its window update returns once the X server has the
    # pixels (it syncs); what the backend does after it is not part of the frame.
    for def in "-x $BIN --no-demangle -a $GROUP:tick=$tick" "-x $BIN --no-demangle -a $GROUP:box=$box" \
        "-x $sdl -a $GROUP:present=SDL_UpdateWindowSurfaceRects%return"; do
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
        hwm=$(status_field "$GAME_PID" VmHWM)
        stop "$CHAIN_PID"; CHAIN_PID=
        # Stopped between the press and the release of a "y", the key would stay down and
        # repeat, answering every question at once.
        xdotool keyup y >/dev/null 2>&1
        cpu=$(awk -v c=$((c1 - c0)) -v w=$((p1 - p0)) 'BEGIN { printf "%.2f", c / w / 10 }')
        xcpu=$(awk -v c=$((x1 - x0)) -v w=$((p1 - p0)) 'BEGIN { printf "%.2f", c / w / 10 }')
        hwm=$(awk -v k="${hwm:-0}" 'BEGIN { printf "%.1f", k / 1024 }')
        prss=$(awk -v k="$prss" 'BEGIN { printf "%.1f", k / 1024 }')
        echo "$p0 $p1" >"$TMP/play"
        log "run $run: play over, cpu $cpu %, X $xcpu %"
    fi

    if [[ $status == ok ]]; then
        # Waits for the game-over question: a whole second without a write to the X
        # server (no tick, no paint). With no input the last lives run out, unless the
        # paddle stands where the ball keeps coming down: so every 2 s it is put somewhere
        # else along the court (and left there, so that the quiet can be seen).
        local w0 w1 quiet=0 y=$((COURT_Y + COURT_H * 3 / 4))
        w0=$(writes_of "$GAME_PID")
        for ((i = 1; i <= 240 && quiet < 4; i++)); do
            nap 0.25
            w1=$(writes_of "$GAME_PID")
            if [[ $w1 == "$w0" ]]; then ((quiet++)); else quiet=0; fi
            if ((i % 8 == 0 && quiet == 0)); then
                xdotool mousemove $((COURT_X + 10 + (i * 211) % (COURT_W - 20))) "$y" >/dev/null 2>&1
            fi
            w0=$(writes_of "$GAME_PID")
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
    RESULTS+=("$cpu $xcpu $hwm $prss $first_frame $first_seen $tick_hz $tick_min $tick_max $bursts $pauses $latency $box $boxall")
    printf 'run=%d status=%s load=%s cpu_pct=%s xserver_cpu_pct=%s peak_rss_mb=%s play_rss_mb=%s first_frame_ms=%s first_seen_ms=%s tick_hz=%s tick_min_ms=%s tick_max_ms=%s tick_bursts=%s pauses=%s tick_to_screen_us=%s box_wakeups_hz=%s box_all_wakeups_hz=%s\n' \
        "$run" "$status" "$load" "$cpu" "$xcpu" "$hwm" "$prss" "$first_frame" "$first_seen" "$tick_hz" \
        "$tick_min" "$tick_max" "$bursts" "$pauses" "$latency" "$box" "$boxall"
    if ((KEEP)); then
        for f in game.log perf.data ticks; do [[ -e $TMP/$f ]] && mv "$TMP/$f" "$TMP/run$run-$f"; done
    fi
    rm -f "$TMP/play" "$TMP/spawn" "$TMP/perf.data" "$TMP/grab.xwd" "$TMP/latencies"
}

((PROBES)) && add_probes
log "game $BIN, $RUNS runs of $SECONDS_PLAY s at $GEOM, audio $AUDIO, probes $PROBES"
for ((r = 1; r <= RUNS; r++)); do one_run "$r"; done

if ((RUNS > 1)); then
    # The median of each figure over the runs (a figure missing in a run is left out).
    printf '%s\n' "${RESULTS[@]}" | awk -v runs="$RUNS" '
        { for (i = 1; i <= NF; i++) { v = $i; sub(/^[~<]/, "", v); if (v != "NA") col[i, cnt[i]++] = v } }
        function median(i,   n, a, j, k, t) {
            n = cnt[i]; if (n == 0) return "NA"
            for (j = 0; j < n; j++) a[j] = col[i, j] + 0
            for (j = 1; j < n; j++) for (k = j; k > 0 && a[k - 1] > a[k]; k--) { t = a[k]; a[k] = a[k - 1]; a[k - 1] = t }
            return n % 2 ? a[(n - 1) / 2] : (a[n / 2 - 1] + a[n / 2]) / 2
        }
        END {
            split("cpu_pct xserver_cpu_pct peak_rss_mb play_rss_mb first_frame_ms first_seen_ms tick_hz tick_min_ms tick_max_ms tick_bursts pauses tick_to_screen_us box_wakeups_hz box_all_wakeups_hz", name)
            line = "median_of=" runs
            for (i = 1; i <= 14; i++) line = line " " name[i] "=" median(i)
            print line
        }'
fi
