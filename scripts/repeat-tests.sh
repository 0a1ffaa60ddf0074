#!/usr/bin/env bash
# Runs the suite, or the tests a pattern names, many times over, and prints a table of
# every test that failed with how often: the way to tell a test that fails now and then
# from one that passes every time, on a small or a busy machine.
#
#   scripts/repeat-tests.sh [OPTIONS]
#
#   -n RUNS        how many runs (default 10)
#   -R REGEX       only the tests whose names match (ctest -R); default every test
#   -E REGEX       leave out the tests whose names match (ctest -E)
#   -L REGEX       only the tests whose labels match (ctest -L): needs-sound-server,
#                  needs-display, needs-compositor, needs-root
#   -c CORES       run everything on CORES: a count (2: the first two of the cores this
#                  script may use) or a taskset list (0,1 or 4-7); default every core
#   -s             keep the chosen cores busy beside the runs (stress-ng --cpu, one
#                  worker a core)
#   -j JOBS        tests at once within a run (default: one a chosen core)
#   -b DIR         run the tests of this build folder; without it the suite is built
#                  into build-repeat (BUILD_DIR) the way scripts/test.sh builds it
#   -h             this text
#
# Each run's output is kept in DIR/repeat-logs/run-N.log. Ends non-zero when any test
# failed. Everything it starts (ctest and its tests, stress-ng) is stopped however it
# ends, and stress-ng is bounded by its own --timeout as well.
# The whole script is one block, read before it runs: a change to the file while a
# run goes on does not reach that run.
{
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n '6,24p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

runs=10
include=""
exclude=""
labels=""
cores=""
stress=0
jobs=""
build=""
while getopts "n:R:E:L:c:sj:b:h" option; do
  case "$option" in
    n) runs=$OPTARG ;;
    R) include=$OPTARG ;;
    E) exclude=$OPTARG ;;
    L) labels=$OPTARG ;;
    c) cores=$OPTARG ;;
    s) stress=1 ;;
    j) jobs=$OPTARG ;;
    b) build=$OPTARG ;;
    *) usage ;;
  esac
done
[ $OPTIND -gt $# ] || usage
case "$runs" in '' | *[!0-9]* | 0) echo "repeat-tests: -n takes a count above 0" >&2; usage ;; esac

# The cores: a count is the first ones of those this process may use.
first_cores() { # first_cores LIST COUNT: the first COUNT cores of a taskset list
  local part first last core taken=()
  for part in ${1//,/ }; do
    first=${part%-*}
    last=${part#*-}
    for ((core = first; core <= last && ${#taken[@]} < $2; core++)); do taken+=("$core"); done
  done
  [ ${#taken[@]} -eq "$2" ] && (IFS=,; echo "${taken[*]}")
}
allowed=$(taskset -c -p $$ | sed 's/.*: //')
if [ -z "$cores" ]; then
  cores=$allowed
elif [[ "$cores" =~ ^[0-9]+$ ]]; then
  count=$cores
  cores=$(first_cores "$allowed" "$count" || true)
  [ -n "$cores" ] || { echo "repeat-tests: cannot take $count of the cores $allowed" >&2; exit 2; }
fi
taskset -c -p "$cores" $$ >/dev/null || { echo "repeat-tests: no such cores: $cores" >&2; exit 2; }
ncores=$(nproc)
jobs=${jobs:-$ncores}

if [ "$stress" -eq 1 ] && ! command -v stress-ng >/dev/null; then
  echo "repeat-tests: stress-ng is missing (scripts/install-deps.sh --tests installs it)" >&2
  exit 1
fi

if [ -z "$build" ]; then
  build=${BUILD_DIR:-build-repeat}
  scripts/install-deps.sh --tests
  . scripts/builds.sh
  build_preset tests "$build" >/dev/null
fi
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "repeat-tests: $build holds no tests (CTestTestfile.cmake)" >&2
  exit 2
fi

logs=$build/repeat-logs
mkdir -p "$logs"
rm -f "$logs"/run-*.log

# What runs is started in process groups of its own, so that the end stops them whole.
stressing=""
testing=""
stop() {
  local status=$?
  trap - EXIT INT TERM HUP
  for group in $testing $stressing; do
    kill -TERM -- "-$group" 2>/dev/null || true
  done
  for group in $testing $stressing; do
    for _ in $(seq 50); do
      kill -0 -- "-$group" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL -- "-$group" 2>/dev/null || true
  done
  exit "$status"
}
trap stop EXIT
trap 'exit 130' INT TERM HUP

if [ "$stress" -eq 1 ]; then
  # Bounded by itself too: an hour a run at most (a test's own limit is 300 s).
  setsid stress-ng --cpu "$ncores" --timeout $((runs * 3600))s --quiet >"$logs/stress-ng.log" 2>&1 &
  stressing=$!
fi

filters=()
[ -n "$include" ] && filters+=(-R "$include")
[ -n "$exclude" ] && filters+=(-E "$exclude")
[ -n "$labels" ] && filters+=(-L "$labels")

which="every test"
[ -n "$include" ] && which="the tests matching '$include'"
[ -n "$exclude" ] && which+=" less those matching '$exclude'"
[ -n "$labels" ] && which+=" labelled '$labels'"
beside="nothing else started beside"
[ "$stress" -eq 1 ] && beside="stress-ng --cpu $ncores beside"
echo "repeat-tests: $runs runs of $which on cores $cores ($jobs tests at once), $beside"
began=$SECONDS
declare -A failures=()
failedRuns=0
for run in $(seq "$runs"); do
  log=$logs/run-$run.log
  started=$SECONDS
  status=0
  setsid ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$jobs" \
    "${filters[@]}" >"$log" 2>&1 </dev/null &
  testing=$!
  wait "$testing" || status=$?
  testing=""
  # ctest's closing list: "  12 - Suite.Name  # GetParam() = Row (Failed)", without
  # the row's GetParam, which the name already ends with.
  names=$(sed -n '/^The following tests FAILED:/,$p' "$log" |
    sed -n -E 's/^[[:space:]]+[0-9]+ - (.*) \(([^()]*)\)$/\1 (\2)/p' |
    sed -E 's/[[:space:]]+# GetParam\(\) = .* (\([^()]*\))$/ \1/')
  summary=$(grep -E '^[0-9]+% tests passed' "$log" || echo "ctest ended with exit $status")
  echo "  run $run: $summary ($((SECONDS - started)) s)"
  if [ "$status" -ne 0 ]; then
    failedRuns=$((failedRuns + 1))
    [ -n "$names" ] || names="(ctest itself: exit $status, see $log)"
    while IFS= read -r name; do
      failures[$name]=$((${failures[$name]:-0} + 1))
    done <<<"$names"
  fi
done

echo
echo "repeat-tests: $runs runs in $((SECONDS - began)) s; $failedRuns of them had a failure"
if [ ${#failures[@]} -eq 0 ]; then
  echo "no test failed"
  exit 0
fi
printf '%-8s %s\n' failed test
for name in "${!failures[@]}"; do
  printf '%-8s %s\n' "${failures[$name]}/$runs" "$name"
done | sort -t/ -k1,1nr
echo "(the runs' output: $logs/run-N.log)"
exit 1
}
