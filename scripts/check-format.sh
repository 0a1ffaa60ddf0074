#!/usr/bin/env bash
# Checks that the project's C++ files are formatted as the checked-in .clang-format says.
# Changes nothing: clang-format runs in dry-run mode, and a file that would change is
# named with the lines that differ. Ends non-zero when any file differs.
#
#   scripts/check-format.sh             every C++ file git tracks
#   scripts/check-format.sh FILE...     just these files
#
# CLANG_FORMAT picks the program (default the version pinned for this Debian release in
# scripts/clang-version.sh: clang-format-14 on Debian 12, clang-format-19 on Debian 13,
# both of which format the tree alike; other versions may format a few constructs
# differently).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --lint
. scripts/clang-version.sh
format=${CLANG_FORMAT:-clang-format-$CLANG_VERSION}
if ! command -v "$format" >/dev/null; then
  echo "check-format: $format is missing (scripts/install-deps.sh --lint installs it)" >&2
  exit 2
fi

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format: no C++ files to check" >&2
  exit 2
fi

differing=()
for file in "${files[@]}"; do
  if ! "$format" --style=file --dry-run -Werror "$file" 2>/dev/null; then
    differing+=("$file")
  fi
done

if [ ${#differing[@]} -gt 0 ]; then
  # Once more with the diagnostics, so that the log shows where each file differs.
  "$format" --style=file --dry-run "${differing[@]}" 2>&1 | head -n 200 >&2 || true
  echo >&2
  echo "check-format: ${#differing[@]} of ${#files[@]} files differ from .clang-format:" >&2
  printf '  %s\n' "${differing[@]}" >&2
  echo "check-format: fix them with: $format -i FILE..." >&2
  exit 1
fi
echo "check-format: ${#files[@]} files match .clang-format"
