#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need, when missing.
# As root it runs apt-get; anyone else is shown the exact line to run.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev libxrandr-dev
  libfreetype-dev libfontconfig-dev libjpeg62-turbo-dev zlib1g-dev fonts-dejavu-core fonts-liberation2
)
# --tests adds what the test suite needs, --deb what building the Debian package needs,
# --bench what the benchmarks and scripts/bench-play.sh need.
for extra in "$@"; do
  case "$extra" in
    --tests) packages+=(libgtest-dev libgmock-dev xvfb xauth xdotool x11-xserver-utils x11-utils lame desktop-file-utils appstream libxdamage-dev sway grim xwayland) ;;
    --deb) packages+=(dpkg-dev file lintian) ;;
    --bench) packages+=(libbenchmark-dev xvfb xdotool x11-utils x11-apps linux-perf) ;;
    *) echo "usage: $0 [--tests] [--deb] [--bench]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

line="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages. Run as root:" >&2
  echo "  apt-get update && $line" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
$line
