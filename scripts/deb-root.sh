#!/usr/bin/env bash
# Builds the Debian package in a fresh Debian root the way a distribution's build machine
# does, and checks it: root installs the Build-Depends (apt-get build-dep), an ordinary
# user builds with `dpkg-buildpackage -us -uc` (the build-time tests included), lintian
# --pedantic must report no error and no warning, and autopkgtest runs the package's tests
# on the built package (null runner, as root in the root). Run it as root.
#
#   scripts/deb-root.sh [--worktree] [--vary] RELEASE OUT
#
# The packages, the .changes and the .buildinfo land in OUT; their SHA-256 sums are
# printed. --worktree brings the checkout's uncommitted changes (scripts/debian-root.sh).
# --vary builds as another user, in a deeper build folder, from group-writable files
# (umask 002), with a clock 400 days later (faketime), a Spanish locale and another time
# zone: what must not change the bytes of the .deb files (compare two OUT folders with
# scripts/deb-compare.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

root_options=()
vary=0
while [ $# -gt 0 ]; do
  case "$1" in
    --worktree) root_options+=(--worktree); shift ;;
    --vary) vary=1; shift ;;
    *) break ;;
  esac
done
if [ $# -ne 2 ]; then
  sed -n '8p' "$0" | sed 's/^# *//' >&2
  exit 2
fi
release=$1
out=$2
if [ -n "$(ls -A "$out" 2>/dev/null)" ]; then
  echo "deb-root: $out holds files already; name a new folder" >&2
  exit 2
fi

user=builder
packages="sudo lintian autopkgtest"
build_dir='.'
copy=true
run='scripts/orig-tarball.sh && DEB_BUILD_OPTIONS=parallel=4 dpkg-buildpackage -us -uc'
if [ "$vary" -eq 1 ]; then
  user=another
  packages="$packages faketime locales"
  build_dir=/home/$user/a/much/deeper/folder/palumek
  # dpkg-buildpackage runs debian/rules with umask 022 whatever it is given: the files
  # of the tree are made group-writable as a checkout under umask 002 makes them.
  copy="cp -a . $build_dir && chmod -R g+w $build_dir"
  run="umask 002 && export LANG=es_ES.UTF-8 LC_ALL=es_ES.UTF-8 TZ=XYZ-14 &&
    faketime -f +400d bash -c '$run'"
fi

setup="export DEBIAN_FRONTEND=noninteractive && apt-get update -qq &&
  apt-get install -y -qq --no-install-recommends $packages >/dev/null &&
  apt-get build-dep -y -qq --no-install-recommends ./ >/dev/null &&
  echo '$user ALL=(root) NOPASSWD: /usr/bin/autopkgtest' >/etc/sudoers.d/autopkgtest"
[ "$vary" -eq 1 ] && setup="$setup && echo 'es_ES.UTF-8 UTF-8' >/etc/locale.gen && locale-gen >/dev/null"

# The build's products go to ~/out: dpkg-buildpackage writes them beside the build folder.
command="set -e; mkdir -p $build_dir ~/out; $copy; cd $build_dir
  ($run)
  mv ../palumek_* ../palumek-dbgsym_* ~/out/; cd ~/out
  lintian --pedantic --display-info --fail-on error,warning palumek_*.changes
  sudo autopkgtest palumek_*.changes -- null"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
scripts/debian-root.sh --keep "${root_options[@]}" --user "$user" --setup "$setup" "$release" "$command" \
  2> >(tee "$log" >&2) || status=$?
wait
kept=$(sed -n 's/^debian-root: the root is kept in //p' "$log")
if [ -n "$kept" ]; then
  mkdir -p "$out"
  cp "$kept/home/$user/out/"palumek[_-]* "$out/" 2>/dev/null || true
  rm -rf --one-file-system "$kept"
fi
[ "$status" -eq 0 ] || exit "$status"
(cd "$out" && sha256sum ./*.deb)
