#!/usr/bin/env bash
# The fault runs: the real game under a private Xvfb with part of the machine taken away
# or broken (no audio device, no display, no fonts or unreadable ones, a refused display
# change, SIGTERM, SIGINT and SIGHUP, also at the start and with the X server stopped,
# closed standard streams, a closed pipe on the output, premio.mp3 changed under the
# playing tune, premio.mp3 of gigabytes or of another kind at the prize under a memory
# limit), and starts on a broken window layout. Every run is bounded; one
# line per fault says what the game did.
#
#   scripts/fault-runs.sh              builds into build-faults (BUILD_DIR) and runs all
#   SANITIZE=1 scripts/fault-runs.sh   the same with the game built with the sanitizers
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests

. scripts/builds.sh

build=${BUILD_DIR:-build-faults}
preset=tests
if [ "${SANITIZE:-0}" = 1 ]; then
  build=${BUILD_DIR:-build-faults-asan}
  preset=sanitize
  sanitizer_options
fi
build_preset "$preset" "$build" -- --target palumek real_binary_fault_tests broken_start_tests >/dev/null

log=$build/fault-runs.log
tests=$build/tests/faults/real_binary_fault_tests
status=0
{
  # The runs that play up to the prize tune take half a minute or more each.
  timeout 900 "$tests" --gtest_also_run_disabled_tests --gtest_filter=-*.DISABLED_TheDesktopsClose* ||
    status=$?
  timeout 120 "$build/tests/faults/broken_start_tests" || status=$?
} >"$log" 2>&1 || true

# The desktop's close after input, one game (and X server) per processor at a time, four
# rounds: the load on the X servers is what lets a late message of SDL's find the
# window gone.
closes=0
closeFailures=0
closeLog=$build/desktop-close-failures.log
: >"$closeLog"
for round in 1 2 3 4; do
  pids=()
  for game in $(seq "$(nproc)"); do
    timeout 120 "$tests" --gtest_also_run_disabled_tests --gtest_filter=*.DISABLED_TheDesktopsClose* \
      >"$build/desktop-close.$game.log" 2>&1 &
    pids+=($!)
  done
  for game in "${!pids[@]}"; do
    closes=$((closes + 1))
    if ! wait "${pids[$game]}"; then
      closeFailures=$((closeFailures + 1))
      cat "$build/desktop-close.$((game + 1)).log" >>"$closeLog"
    fi
  done
done

echo "What the game did:"
grep '^fault: ' "$log" | sed 's/^fault: /  /'
echo "  the desktop's close after input, under load: $((closes - closeFailures)) of $closes" \
  "games ended with exit 0"
if [ "$closeFailures" -gt 0 ]; then
  echo "    the others printed: $(grep -h -m1 'X Error' "$closeLog" | head -1) (all in $closeLog)"
  status=1
fi
if [ "$status" -ne 0 ]; then
  echo "FAILED (exit $status); the runs' output is in $log:"
  grep -E '^\[  FAILED  \]' "$log" | sort -u
  exit 1
fi
echo "All fault runs passed ($(grep -c '^\[       OK \]' "$log") runs); output in $log"
