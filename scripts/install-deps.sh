#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need, when missing.
# As root it runs apt-get; anyone else is shown the exact line to run.
set -euo pipefail
cd "$(dirname "$0")/.."

# One list per purpose, one package a line; no package is in two lists.
building=(
  build-essential
  cmake
  pkg-config
  libsdl2-dev
  libsdl2-mixer-dev
  libseccomp-dev
  libpulse-dev
  libxrandr-dev
  libxcb1-dev
  libxi-dev
  libwayland-dev
  libfreetype-dev
  libfontconfig-dev
  libjpeg62-turbo-dev
  zlib1g-dev
  fonts-dejavu-core
  fonts-liberation2
  fonts-wine
)
# The tests' and the benchmarks' own program, window and input under a private Xvfb.
harness=(
  libgtest-dev
  libxdamage-dev
  libxtst-dev
  xvfb
  xdotool
  x11-utils
)
# The sound servers (PulseAudio; PipeWire with WirePlumber, pipewire-pulse and a session
# bus of its own), started privately by the tests and the measurements; the names are
# those of Debian 12 and 13 alike.
sound_servers=(
  pulseaudio
  pulseaudio-utils
  pipewire
  pipewire-bin
  pipewire-pulse
  wireplumber
  libspa-0.2-modules
  dbus-daemon
)
# The rest of the test suite: X tools, the encoders of the tune tests, the desktop
# file checks, the window manager and compositors with their tools, and the load that
# scripts/repeat-tests.sh keeps beside the runs.
testing=(
  libgmock-dev
  xauth
  x11-xserver-utils
  x11-xkb-utils
  xkb-data
  lame
  vorbis-tools
  flac
  desktop-file-utils
  appstream
  openbox
  sway
  grim
  xwayland
  mutter
  gstreamer1.0-pipewire
  gstreamer1.0-plugins-base
  gstreamer1.0-tools
  wtype
  kwin-wayland
  plasma-wayland-protocols
  weston
  dbus
  libglib2.0-dev
  stress-ng
)
# The rest of the benchmarks and the play measurement (scripts/bench-play.sh, which
# builds on the test harness, and scripts/bench-sound.sh).
benchmarking=(
  libbenchmark-dev
  linux-perf
  libpipewire-0.3-dev
)
debian_package=(
  dpkg-dev
  debhelper
  lintian
  diffoscope-minimal
)
# A compiler cache: CI's two Debian 13 builds, on SDL2 and on sdl2-compat, share all
# but the few files that include SDL's headers.
compiler_cache=(
  ccache
)

# --tests adds what the test suite needs, --deb the tools that build and check the Debian
# package (debian/control names what the build itself needs; scripts/build-deb.sh installs it),
# --bench what the benchmarks need, --ccache the compiler cache,
# --lint what scripts/check-format.sh and scripts/check-tidy.sh need (the clang version
# pinned for this release), --sdl2-compat SDL's compatibility layer over SDL3 in place of
# SDL2 (Debian 13 on). An installed libsdl2-compat-dev counts as libsdl2-dev: it provides it.
packages=("${building[@]}")
for extra in "$@"; do
  case "$extra" in
    --tests) packages+=("${harness[@]}" "${sound_servers[@]}" "${testing[@]}") ;;
    --deb) packages+=("${debian_package[@]}") ;;
    --ccache) packages+=("${compiler_cache[@]}") ;;
    --bench) packages+=("${harness[@]}" "${sound_servers[@]}" "${benchmarking[@]}") ;;
    --lint)
      . scripts/clang-version.sh
      packages+=("clang-format-$CLANG_VERSION" "clang-tidy-$CLANG_VERSION")
      ;;
    --sdl2-compat) packages=("${packages[@]/#libsdl2-dev/libsdl2-compat-dev}") ;;
    *) echo "usage: $0 [--tests] [--deb] [--bench] [--ccache] [--lint] [--sdl2-compat]" >&2; exit 2 ;;
  esac
done

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
missing=()
declare -A seen=()
for p in "${packages[@]}"; do
  [ -n "${seen[$p]:-}" ] && continue
  seen[$p]=1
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
