# shellcheck shell=bash
# Sourced by the scripts: how they build and how the sanitizer builds run, written once.
# The builds themselves (their options and folders) are the presets of CMakePresets.json.

# build_preset PRESET DIR [OPTION...] [-- ARG...]: configures DIR with PRESET of
# CMakePresets.json, the cmake OPTIONs and the words of CMAKE_ARGS, then builds it on
# every core this process may use; the ARGs go to `cmake --build` (--target NAME...).
build_preset() {
  local preset=$1 dir=$2 source options=()
  shift 2
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    options+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  # shellcheck disable=SC2086 # CMAKE_ARGS holds words to split
  cmake -S "$source" --preset "$preset" -B "$dir" "${options[@]}" ${CMAKE_ARGS:-} >/dev/null
  cmake --build "$dir" -j"$(nproc)" "$@"
}

# sanitizer_options: exports the run-time options of the sanitizer builds. Leaks are
# checked at every program's exit; allocation stacks are unwound the slow way, since the
# system libraries have no frame pointers and the suppressions of their own leaks
# (tests/lsan.supp) match frames deep inside them.
sanitizer_options() {
  local source
  source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  export ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:check_initialization_order=1:strict_init_order=1
  export LSAN_OPTIONS=suppressions=$source/tests/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
}
