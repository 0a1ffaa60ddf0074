#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need, when missing.
# As root it runs apt-get; anyone else is shown the exact line to run.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev libxrandr-dev libxcb1-dev libxi-dev libwayland-dev
  libfreetype-dev libfontconfig-dev libjpeg62-turbo-dev zlib1g-dev fonts-dejavu-core fonts-liberation2 fonts-wine
)
# --tests adds what the test suite needs, --deb what building the Debian package needs,
# --bench what the benchmarks, the play measurement (scripts/bench-play.sh, which builds on
# the test harness) and scripts/bench-sound.sh need,
# --lint what scripts/check-format.sh and scripts/check-tidy.sh need.
for extra in "$@"; do
  case "$extra" in
    --tests) packages+=(libgtest-dev libgmock-dev xvfb xauth xdotool x11-xserver-utils x11-utils lame vorbis-tools flac desktop-file-utils appstream libxdamage-dev x11-xkb-utils xkb-data openbox sway grim xwayland pulseaudio pulseaudio-utils mutter pipewire wireplumber gstreamer1.0-pipewire gstreamer1.0-tools wtype kwin-wayland plasma-wayland-protocols weston dbus libglib2.0-dev) ;;
    --deb) packages+=(dpkg-dev file lintian) ;;
    --bench) packages+=(libbenchmark-dev libgtest-dev libxdamage-dev xvfb xdotool x11-utils linux-perf pulseaudio pulseaudio-utils libpulse-dev libxtst-dev) ;;
    --lint) packages+=(clang-format-14 clang-tidy-14) ;;
    *) echo "usage: $0 [--tests] [--deb] [--bench] [--lint]" >&2; exit 2 ;;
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
