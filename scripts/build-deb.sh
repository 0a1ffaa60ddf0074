#!/usr/bin/env bash
# Builds the Debian package with CPack, shows what it holds and checks it with lintian.
# BUILD_DIR picks the build folder (default build-deb). Ends non-zero on a lintian error.
set -euo pipefail
cd "$(dirname "$0")/.."

# CPack needs `file` to find the program and dpkg-shlibdeps (dpkg-dev) for its
# dependencies; lintian checks the result.
scripts/install-deps.sh --deb

# Debian's own compiler and linker flags, hardening included, as a Debian build uses them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"

build=${BUILD_DIR:-build-deb}
rm -f "$build"/palumek_*.deb
. scripts/builds.sh
build_preset deb "$build" -DCMAKE_C_FLAGS="$CFLAGS" -DCMAKE_CXX_FLAGS="$CXXFLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS"
(cd "$build" && cpack -G DEB)

debs=("$build"/palumek_*.deb)
deb=${debs[0]}
echo
echo "== $deb"
dpkg-deb --info "$deb"
echo
echo "== contents"
dpkg-deb --contents "$deb"

# The dependencies must have come from the linked libraries: an empty list means
# dpkg-shlibdeps did not run. The mixer, loaded at run time, is named by the package.
depends=$(dpkg-deb --field "$deb" Depends)
case "$depends" in
  *libsdl2-2.0-0*) ;;
  *)
    echo "build-deb: the package's Depends lacks the libraries it links: '$depends'" >&2
    exit 1
    ;;
esac
case "$depends" in
  *"libsdl2-mixer-2.0-0 (>= 2.6.0)"*) ;;
  *)
    echo "build-deb: the package's Depends lacks the mixer it loads: '$depends'" >&2
    exit 1
    ;;
esac

echo
echo "== lintian"
lintian --display-info --fail-on error "$deb"
echo "build-deb: $deb"
