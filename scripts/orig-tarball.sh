#!/usr/bin/env bash
# Makes the upstream tarball the Debian source package is built from,
# palumek_<version>.orig.tar.xz, in FOLDER (default: beside the checkout, where
# dpkg-buildpackage looks for it): the checkout's tracked files and its new ones as they
# are now, less debian/, dated with debian/changelog's newest entry, so that the same tree
# gives the same tarball. Prints the tarball's name.
#
#   scripts/orig-tarball.sh [FOLDER]
set -euo pipefail
folder=$(realpath "${1:-$(dirname "$0")/../..}")
cd "$(dirname "$0")/.."
version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
date=$(dpkg-parsechangelog -S Timestamp)
tarball=$folder/palumek_$upstream.orig.tar.xz
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do
    [ -e "$file" ] && [ "${file#debian/}" = "$file" ] && printf '%s\0' "$file"
  done |
  LC_ALL=C tar --null -T - --sort=name --mtime="@$date" --owner=0 --group=0 --numeric-owner \
    --pax-option=exthdr.name=%d/PaxHeaders/%f,delete=atime,delete=ctime \
    --transform="s|^|palumek-$upstream/|" -cf - | xz -6 -T1 >"$tarball.part"
mv "$tarball.part" "$tarball"
echo "$tarball"
