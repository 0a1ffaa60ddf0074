#!/usr/bin/env bash
# Builds the Debian source and binary packages with dpkg-buildpackage (debian/), the
# build-time tests included, in BUILD_DIR (default build-deb) from the checkout as it is
# now (scripts/orig-tarball.sh), and checks the result with lintian. As root it first
# installs what the build needs (debian/control's Build-Depends); anyone else is shown the
# line to run. The packages land in BUILD_DIR; the build folder is
# BUILD_DIR/palumek-<upstream version>. Ends non-zero on a failed build or test, or on any
# lintian error or warning.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --deb
if ! dpkg-checkbuilddeps 2>/dev/null; then
  if [ "$(id -u)" -ne 0 ]; then
    dpkg-checkbuilddeps || true
    echo "Missing build dependencies. Run as root: apt-get build-dep $PWD" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq ./ >/dev/null
fi

build=${BUILD_DIR:-build-deb}
version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
source=$build/palumek-$upstream
rm -rf "$build"
mkdir -p "$build"
# The source package as Debian unpacks it: the upstream tarball, debian/ added.
tar -C "$build" -xf "$(scripts/orig-tarball.sh "$build")"
cp -a debian "$source/"

# At most four jobs, for the compiler and the tests alike, unless told otherwise.
export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-parallel=4}
(cd "$source" && dpkg-buildpackage -us -uc)

changes=("$build"/palumek_"${version}"_*.changes)
echo
echo "== ${changes[0]}"
for deb in "$build"/*.deb; do
  echo "== $deb"
  dpkg-deb --info "$deb"
done
echo
echo "== lintian"
lintian --pedantic --display-info --fail-on error,warning "${changes[0]}"
echo
echo "== checksums"
(cd "$build" && sha256sum ./*.deb)
