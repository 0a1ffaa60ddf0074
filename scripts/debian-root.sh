#!/usr/bin/env bash
# Runs a command in a fresh Debian root made with debootstrap, from a clone of this
# checkout copied in: the way to try the project on a Debian release this machine does
# not run, as a new user of that release would meet it. Run it as root.
#
#   scripts/debian-root.sh [OPTIONS] RELEASE COMMAND...
#   scripts/debian-root.sh --prepare RELEASE
#
# RELEASE is a Debian code name (bookworm, trixie) or number (12, 13). COMMAND runs
# with bash in the clone: /root/palumek (the home stays mode 700), or with --user
# ~NAME/palumek. Options:
#   --user NAME     run COMMAND as the ordinary user NAME, made in the root
#   --setup CMD     run CMD as root in the clone first (with --user: what the user
#                   would ask root to do, e.g. 'scripts/install-deps.sh --tests')
#   --worktree      bring the checkout's uncommitted changes and untracked files too
#                   (otherwise the clone holds the commit checked out)
#   --keep          leave the root in place afterwards (its folder is printed)
#   --prepare       only make the release's minimal root if it is not kept yet (CI
#                   starts it early, beside work that needs no root)
#
# The minimal root (debootstrap's minbase with git and ca-certificates) is made once
# per release and kept as a tarball in $PALUMEK_ROOT_CACHE (default
# /var/cache/palumek-ci); the packages apt downloads are kept beside it, and so is a
# compiler cache for ccache (CCACHE_DIR in the root; used where a build asks for it). Each run
# unpacks a new root under $PALUMEK_ROOT_TMP (default /var/tmp). The mirror is the one
# this machine's apt sources name. /proc, /sys, /dev, /dev/pts and a private /dev/shm
# are mounted for the command, and unmounted again however it ends.
# The whole script is one block, read before it runs: a change to the file while a
# run goes on does not reach that run.
{
set -euo pipefail

usage() {
  sed -n '5,21p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

user=""
setup=""
worktree=0
keep=0
prepare=0
while [ $# -gt 0 ]; do
  case "$1" in
    --user) user=${2:?}; shift 2 ;;
    --setup) setup=${2:?}; shift 2 ;;
    --worktree) worktree=1; shift ;;
    --keep) keep=1; shift ;;
    --prepare) prepare=1; shift ;;
    -h | --help) usage ;;
    -*) echo "debian-root: unknown option $1" >&2; usage ;;
    *) break ;;
  esac
done
[ $# -ge $((2 - prepare)) ] || usage
case "$1" in
  12) release=bookworm ;;
  13) release=trixie ;;
  *) release=$1 ;;
esac
shift
command_line="$*"

if [ "$(id -u)" -ne 0 ]; then
  echo "debian-root: run this as root (it needs debootstrap, chroot and mounts)" >&2
  exit 1
fi
checkout=$(cd "$(dirname "$0")/.." && pwd)
cache=${PALUMEK_ROOT_CACHE:-/var/cache/palumek-ci}
mkdir -p "$cache/apt-$release" "$cache/ccache-$release"

# The first Debian archive this machine's apt sources name (not the security one).
debian_mirror() {
  {
    grep -h -E '^[[:space:]]*URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null \
      | sed -E 's/^[[:space:]]*URIs:[[:space:]]*//' | tr ' ' '\n' || true
    grep -h -E '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null \
      | sed -E 's/^[[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([^[:space:]]+).*/\2/' || true
  } | grep -v -E 'security|^$' | head -n 1 || true
}

# Makes the release's minimal root once; a second run at the same time waits for it.
tarball=$cache/debian-$release-minbase.tar
make_tarball() {
  local mirror scratch
  mirror=$(debian_mirror)
  if [ -z "$mirror" ]; then
    echo "debian-root: no Debian mirror in /etc/apt/sources.list*" >&2
    return 1
  fi
  if ! command -v debootstrap >/dev/null; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
  fi
  scratch=$(mktemp -d "${PALUMEK_ROOT_TMP:-/var/tmp}/debootstrap-$release.XXXXXX")
  echo "debian-root: making a $release root with debootstrap from $mirror" >&2
  if ! debootstrap --variant=minbase --include=git,ca-certificates "$release" "$scratch" "$mirror" \
    >"$scratch.log" 2>&1; then
    tail -n 20 "$scratch.log" >&2
    rm -rf "$scratch"
    return 1
  fi
  tar -C "$scratch" -cf "$tarball.part" .
  mv "$tarball.part" "$tarball"
  rm -rf "$scratch" "$scratch.log"
}
(
  flock 9
  [ -s "$tarball" ] || make_tarball
) 9>"$cache/debian-$release.lock"
[ "$prepare" -eq 1 ] && exit 0

root=$(mktemp -d "${PALUMEK_ROOT_TMP:-/var/tmp}/palumek-$release.XXXXXX")
archives=""
mounted=()
mount_in() { # mount_in TARGET MOUNT-ARGS...
  local target=$root$1
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounted+=("$target")
}

# Ends what still runs inside the root (a daemon a test left), then unmounts, and
# removes the root only once nothing of the host is mounted in it any more.
cleanup() {
  local status=$? pid i
  local deb
  for deb in ${archives:+"$archives"/*.deb}; do
    [ -e "$cache/apt-$release/${deb##*/}" ] || cp -l "$deb" "$cache/apt-$release/" 2>/dev/null ||
      cp "$deb" "$cache/apt-$release/" || true
  done
  for pid in /proc/[0-9]*; do
    [ "$(readlink "$pid/root" 2>/dev/null)" = "$root" ] && kill -KILL "${pid#/proc/}" 2>/dev/null
  done
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" 2>/dev/null || true
  done
  if grep -q " $root/" /proc/mounts; then
    echo "debian-root: still mounted under $root; left in place" >&2
  elif [ "$keep" -eq 1 ]; then
    echo "debian-root: the root is kept in $root" >&2
  else
    rm -rf --one-file-system "$root"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

tar -C "$root" -xf "$tarball"
# The root is thrown away afterwards: dpkg need not wait for each file to reach the disk
# (what it installs is the same; on a loaded machine the waits are most of its time).
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/palumek-unsafe-io"
chmod 755 "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount_in /proc -t proc proc
mount_in /sys -t sysfs sysfs
mount_in /dev --bind /dev
mount_in /dev/pts --bind /dev/pts
mount_in /dev/shm -t tmpfs -o mode=1777,nosuid,nodev tmpfs
mount_in /var/cache/palumek-ccache --bind "$cache/ccache-$release"
# apt's downloads: the kept ones linked in, the new ones kept at the end. Each root has
# its own folder, since apt locks it while it works.
archives=$root/var/cache/apt/archives
find "$cache/apt-$release" -maxdepth 1 -name '*.deb' -exec cp -n -l -t "$archives" {} + 2>/dev/null ||
  find "$cache/apt-$release" -maxdepth 1 -name '*.deb' -exec cp -n -t "$archives" {} +

# The clone, owned by whoever runs the command, in that one's home.
home=/root
if [ -n "$user" ]; then
  chroot "$root" useradd --create-home --shell /bin/bash "$user"
  home=/home/$user
fi
clone=$home/palumek
git clone --quiet --no-hardlinks "$checkout" "$root$clone"
if [ "$worktree" -eq 1 ]; then
  git -C "$checkout" diff --binary HEAD | git -C "$root$clone" apply --allow-empty --whitespace=nowarn
  git -C "$checkout" ls-files -z --others --exclude-standard \
    | tar -C "$checkout" --null -T - -cf - | tar -C "$root$clone" -xf -
fi
[ -n "$user" ] && chroot "$root" chown -R "$user:" "$clone"

run_in_root() { # run_in_root USER COMMAND
  chroot "$root" /usr/sbin/runuser -u "$1" -- env -i HOME="$(chroot "$root" sh -c "echo ~$1")" \
    USER="$1" LOGNAME="$1" PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" CCACHE_DIR=/var/cache/palumek-ccache \
    /bin/bash -c "cd $clone && $2"
}
echo "debian-root: Debian $(cat "$root/etc/debian_version") in $root, clone in $clone" >&2
[ -n "$setup" ] && run_in_root root "$setup"
run_in_root "${user:-root}" "$command_line"
exit
}
