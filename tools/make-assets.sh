#!/usr/bin/env bash
# Builds the asset generators and writes every picture, the icon and the sounds into assets/.
#
# The generators need only FreeType, fontconfig, libjpeg and zlib, so they are built by a small
# project of their own in build-make-assets/: assets can be made anew even while the game does
# not build. Every generator is deterministic; the banner depends on the serif face that
# fontconfig picks, so on another machine it may come out different, and the committed file is
# the one the game carries.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PALUMEK_ASSETS_BUILD:-$root/build-make-assets}"
out="${1:-$root/assets}"

mkdir -p "$build/project" "$out"
cat > "$build/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(palumek_asset_generators LANGUAGES C CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_BUILD_TYPE Release)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY \${CMAKE_BINARY_DIR}/bin)
add_compile_options(-Wall -Wextra)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
find_package(JPEG REQUIRED)
add_subdirectory("$root/tools" tools)
CMAKE

cmake -S "$build/project" -B "$build" >/dev/null
cmake --build "$build" --parallel

for generator in banner ball paddle court lives icon sounds; do
  "$build/bin/make_$generator" "$out"
done
echo "assets written to $out"
