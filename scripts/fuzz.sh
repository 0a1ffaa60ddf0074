#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time, all at once,
# on a corpus seeded from assets/ and fuzz/regressions/. Prints executions per target
# and ends non-zero when a target crashed (the input is kept under build-fuzz/crashes/).
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     default: 60 seconds, every target
#   targets: bmp ico jpeg wave layout tune tune_player events
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(bmp ico jpeg wave layout tune tune_player events)

need=()
command -v clang++ >/dev/null || need+=(clang)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-dev)
if [ ${#need[@]} -gt 0 ]; then
  echo "fuzz: missing Debian packages. Run as root:" >&2
  echo "  apt-get update && apt-get install -y --no-install-recommends ${need[*]}" >&2
  exit 1
fi

. scripts/builds.sh
build=${BUILD_DIR:-build-fuzz}
build_preset fuzz "$build" -- --target "${targets[@]/#/fuzz_}" >/dev/null

# Seeds: the assets each reader reads, a short tone in each kind of tune (fuzz/seeds/tune,
# made with sox, flac, lame, oggenc and opusenc), and every input that once broke a
# reader. The player's input starts from nothing.
seed() {
  local target=$1 corpus=$build/corpus/$1
  mkdir -p "$corpus"
  case $target in
    bmp) cp assets/*.bmp "$corpus"/ ;;
    ico) cp assets/*.ico "$corpus"/ ;;
    jpeg) cp assets/*.jpg "$corpus"/ ;;
    wave) cp assets/*.wav "$corpus"/ ;;
    layout) cp assets/*.layout "$corpus"/ ;;
    tune | tune_player) cp fuzz/seeds/tune/* "$corpus"/ ;;
  esac
  if [ -d "fuzz/regressions/${target%_player}" ]; then cp "fuzz/regressions/${target%_player}"/* "$corpus"/; fi
}

# The leak and undefined-behaviour options of the sanitizer builds; AddressSanitizer's
# stay as they were (the slow unwinding would halve libFuzzer's pace).
asan=${ASAN_OPTIONS-}
sanitizer_options
ASAN_OPTIONS=$asan
logs=$build/logs
mkdir -p "$logs"
pids=()
for target in "${targets[@]}"; do
  seed "$target"
  mkdir -p "$build/crashes/$target"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$build/crashes/$target/")
  [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
  # A stream of input is worth more the longer it is.
  [ "$target" = events ] && options+=(-max_len=4096)
  # Twice the time is the bound of a run that does not stop on its own.
  timeout $((2 * seconds + 60)) "$build/fuzz/fuzz_$target" "${options[@]}" "$build/corpus/$target" \
    >"$logs/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
printf '%-8s %12s %10s %8s %s\n' target executions "per sec" corpus result
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  log=$logs/$target.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  units=$(find "$build/corpus/$target" -type f | wc -l)
  if [ "$status" -eq 0 ]; then
    result=clean
  else
    result="FAILED (exit $status): $(ls "$build/crashes/$target" | head -1) - see $log"
    failed=1
  fi
  printf '%-8s %12s %10s %8s %s\n' "$target" "${runs:-?}" "${rate:-?}" "$units" "$result"
done
exit $failed
