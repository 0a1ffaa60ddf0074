#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need, when missing.
# As root it runs apt-get; anyone else is shown the exact line to run.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev libpulse-dev libxrandr-dev libxcb1-dev libxi-dev libwayland-dev
  libfreetype-dev libfontconfig-dev libjpeg62-turbo-dev zlib1g-dev fonts-dejavu-core fonts-liberation2 fonts-wine
)
# --tests adds what the test suite needs, --deb what building the Debian package needs,
# --bench what the benchmarks, the play measurement (scripts/bench-play.sh, which builds on
# the test harness) and scripts/bench-sound.sh need,
# --lint what scripts/check-format.sh and scripts/check-tidy.sh need (the clang version
# pinned for this release), --sdl2-compat SDL's compatibility layer over SDL3 in place of
# SDL2 (Debian 13 on). An installed libsdl2-compat-dev counts as libsdl2-dev: it provides it.
# The sound servers (PulseAudio; PipeWire with WirePlumber, pipewire-pulse and a session
# bus of its own) are started privately by the tests and the measurements; the names are
# those of Debian 12 and 13 alike.
for extra in "$@"; do
  case "$extra" in
    --tests) packages+=(libgtest-dev libgmock-dev xvfb xauth xdotool x11-xserver-utils x11-utils lame vorbis-tools flac desktop-file-utils appstream libxdamage-dev x11-xkb-utils xkb-data openbox sway grim xwayland pulseaudio pulseaudio-utils pipewire pipewire-bin pipewire-pulse wireplumber libspa-0.2-modules dbus-daemon libxtst-dev mutter gstreamer1.0-pipewire gstreamer1.0-tools wtype kwin-wayland plasma-wayland-protocols weston dbus libglib2.0-dev) ;;
    --deb) packages+=(dpkg-dev file lintian) ;;
    --bench) packages+=(libbenchmark-dev libgtest-dev libxdamage-dev xvfb xdotool x11-utils linux-perf pulseaudio pulseaudio-utils pipewire pipewire-bin pipewire-pulse wireplumber libspa-0.2-modules dbus-daemon libpulse-dev libxtst-dev) ;;
    --lint)
      . scripts/clang-version.sh
      packages+=("clang-format-$CLANG_VERSION" "clang-tidy-$CLANG_VERSION")
      ;;
    --sdl2-compat) packages=("${packages[@]/#libsdl2-dev/libsdl2-compat-dev}") ;;
    *) echo "usage: $0 [--tests] [--deb] [--bench] [--lint] [--sdl2-compat]" >&2; exit 2 ;;
  esac
done

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
missing=()
for p in "${packages[@]}"; do
  [ "$p" = libsdl2-dev ] && installed libsdl2-compat-dev && continue
  installed "$p" || missing+=("$p")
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
