#!/usr/bin/env bash
# Compares the .deb files of two builds of the same source (the OUT folders of
# scripts/deb-root.sh): each must be byte for byte the same. Prints both SHA-256 sums of
# each; where they differ diffoscope shows what differs, and the script ends with 1.
#
#   scripts/deb-compare.sh FOLDER-A FOLDER-B
set -euo pipefail
if [ $# -ne 2 ]; then
  sed -n '6p' "$0" | sed 's/^# *//' >&2
  exit 2
fi
a=$1
b=$2

shopt -s nullglob
debs=("$a"/*.deb)
if [ ${#debs[@]} -eq 0 ]; then
  echo "deb-compare: no .deb files in $a" >&2
  exit 1
fi
differ=0
for deb in "${debs[@]}"; do
  name=${deb##*/}
  if [ ! -e "$b/$name" ]; then
    echo "deb-compare: $name is in $a but not in $b" >&2
    differ=1
    continue
  fi
  sum_a=$(sha256sum <"$deb" | cut -d' ' -f1)
  sum_b=$(sha256sum <"$b/$name" | cut -d' ' -f1)
  echo "$sum_a  $a/$name"
  echo "$sum_b  $b/$name"
  if [ "$sum_a" != "$sum_b" ]; then
    echo "deb-compare: $name differs" >&2
    diffoscope "$deb" "$b/$name" || true
    differ=1
  fi
done
for deb in "$b"/*.deb; do
  [ -e "$a/${deb##*/}" ] || { echo "deb-compare: ${deb##*/} is in $b but not in $a" >&2; differ=1; }
done
[ "$differ" -eq 0 ] && echo "deb-compare: the ${#debs[@]} .deb files are the same"
exit "$differ"
