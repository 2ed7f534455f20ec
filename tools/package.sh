#!/usr/bin/env bash
# Makes the Debian package, build-deb/kestrow_<version>_amd64.deb: both programs linked
# dynamically against Debian's libraries (a Debian package carries no copies of them), built with
# Debian's hardening flags (dpkg-buildflags), packed by `cpack -G DEB`, its dependencies computed
# by dpkg-shlibdeps. Needs Debian's dpkg-dev besides the build's packages. The build folder may be
# given: bash tools/package.sh [BUILD].
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$source_dir/build-deb}")
cd "$source_dir"  # dpkg-buildflags maps the folder it runs in out of the debugging paths
# Every hardening flag, bindnow included (lintian: hardening-no-bindnow).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all

cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKESTROW_STATIC=OFF -DKESTROW_STATIC_DUMP=OFF \
  -DKESTROW_TESTS=OFF -DCMAKE_REQUIRE_FIND_PACKAGE_PNG=ON -DCMAKE_REQUIRE_FIND_PACKAGE_ZLIB=ON \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
if ! grep -q '^FREETYPE_FOUND:INTERNAL=1$' "$build/CMakeCache.txt"; then
  echo "package.sh: FreeType not found (Debian: libfreetype-dev pkg-config)" >&2
  exit 1
fi
cmake --build "$build" -j2
(cd "$build" && cpack -G DEB)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
echo "$build/kestrow_${version}_amd64.deb"
