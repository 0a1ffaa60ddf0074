#!/usr/bin/env bash
# Runs clang-tidy with the checked-in .clang-tidy over the project's C++ files: every file
# the build compiles under src/, tests/, bench/, soak/, fuzz/ and tools/, and the
# project's headers they include. Ends non-zero on any finding (the checks are errors).
#
#   scripts/check-tidy.sh             all of them
#   scripts/check-tidy.sh REGEX...    only the files whose path matches a REGEX
#
# BUILD_DIR picks the build folder whose compile_commands.json it reads (default
# build-tidy); it is configured with the tests and the benchmarks, so that their files
# are checked too. Nothing is built but the headers that wayland-scanner writes: the
# checks need the compile commands and the headers the files include.
# CLANG_TIDY and RUN_CLANG_TIDY pick the programs (default the version pinned for this
# Debian release in scripts/clang-version.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --tests --bench --lint
. scripts/clang-version.sh
tidy=${CLANG_TIDY:-clang-tidy-$CLANG_VERSION}
runner=${RUN_CLANG_TIDY:-run-clang-tidy-$CLANG_VERSION}
build=${BUILD_DIR:-build-tidy}

. scripts/builds.sh
# Configured only ("help" builds nothing), then the generated headers built where the
# build has them.
build_preset tidy "$build" -- --target help >/dev/null
if cmake --build "$build" --target help | grep kwin_fake_input_protocol >/dev/null; then
  cmake --build "$build" --target kwin_fake_input_protocol >/dev/null
fi

if [ $# -gt 0 ]; then
  files=("$@")
else
  files=("^$PWD/(src|tests|bench|soak|fuzz|tools)/")
fi
log=$build/clang-tidy.log
if "$runner" -clang-tidy-binary "$(command -v "$tidy")" -p "$build" -j "$(nproc)" -quiet \
  "${files[@]}" >"$log" 2>&1; then
  echo "check-tidy: no findings ($(grep -c '"file"' "$build/compile_commands.json") files compiled, log in $log)"
  exit 0
fi
# The findings, without the colour codes and the counts of warnings it suppressed.
sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -v -E '^[0-9]+ warnings? (generated|treated as errors)\.$' \
  | grep -v -E '^Suppressed [0-9]+ warnings|^Use -header-filter' >&2 || true
echo "check-tidy: clang-tidy found something (full log in $log)" >&2
exit 1
