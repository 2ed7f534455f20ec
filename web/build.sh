#!/bin/bash
# Builds kestrow for the browser into build-web/site/: the converter and the viewer's pieces compiled
# to WebAssembly (kestrow.js, kestrow.wasm) beside the page and its worker. Needs Debian's
# emscripten, cmake, pkg-config, dpkg-dev and python3-fonttools. FreeType, zlib and brotli are Debian's own source
# packages, fetched once into build-web/sources/ and built into build-web/prefix/.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-web
sources=$out/sources
prefix=$out/prefix
site=$out/site
jobs=2
# Debian's emscripten runs its JavaScript tools with Node, which looks for acorn there.
export NODE_PATH=/usr/share/nodejs
# FreeType and its dependencies are found in the prefix only, never the machine's own.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=

step() { echo "== $*"; }

for tool in emcmake cmake pkg-config dpkg-source; do
  if ! command -v $tool >/dev/null; then
    echo "web/build.sh: $tool is missing (Debian: apt-get install emscripten cmake pkg-config dpkg-dev)" >&2
    exit 1
  fi
done
if ! /usr/bin/python3 -c 'import fontTools' 2>/dev/null; then
  echo "web/build.sh: fontTools is missing, which draws the warm-up font (Debian: apt-get install python3-fonttools)" >&2
  exit 1
fi

# --- The sources: Debian's packages, with a sources list of our own (the system's apt stays as it is).
fetch_sources() {
  if compgen -G "$sources/freetype-*/CMakeLists.txt" >/dev/null && compgen -G "$sources/zlib-*/CMakeLists.txt" >/dev/null &&
     compgen -G "$sources/brotli-*/CMakeLists.txt" >/dev/null; then
    return
  fi
  step "fetching the Debian source packages of freetype, zlib and brotli into $sources"
  mkdir -p "$sources/lists/partial"
  cd "$sources"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    >sources.list
  local opts=(-o Dir::Etc::SourceList="$sources/sources.list" -o Dir::Etc::SourceParts=/dev/null
              -o Dir::State::Lists="$sources/lists" -o Debug::NoLocking=1)
  apt-get "${opts[@]}" update -q
  apt-get "${opts[@]}" source -q freetype zlib brotli
}

source_dir() { compgen -G "$sources/$1-*/CMakeLists.txt" | head -1 | xargs dirname; }

# Configures a library's CMake build under emscripten.
cmake_dependency() {
  local name=$1
  shift
  step "building $name into $prefix"
  emcmake cmake -S "$(source_dir "$name")" -B "$out/deps/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
}

build_dependencies() {
  mkdir -p "$prefix"
  # zlib's CMakeLists.txt names win32/zlib1.rc on every platform, and Debian's source leaves out
  # win32/: an empty one lets it configure (it is not compiled). Only the static library is built,
  # and put in place here, as installing would build the shared one too.
  if [[ ! -e $prefix/lib/libz.a ]]; then
    mkdir -p "$(source_dir zlib)/win32" && touch "$(source_dir zlib)/win32/zlib1.rc"
    cmake_dependency zlib
    cmake --build "$out/deps/zlib" -j$jobs --target zlibstatic
    mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
    cp "$out/deps/zlib/libz.a" "$prefix/lib/"
    cp "$(source_dir zlib)/zlib.h" "$out/deps/zlib/zconf.h" "$prefix/include/"
    cp "$out/deps/zlib/zlib.pc" "$prefix/lib/pkgconfig/"
  fi

  # Only the decoder, which FreeType needs for WOFF2. Under emscripten brotli installs nothing
  # itself, so its libraries, headers and pkg-config files are put in place here.
  if [[ ! -e $prefix/lib/libbrotlidec.a ]]; then
    cmake_dependency brotli -DBROTLI_DISABLE_TESTS=ON
    cmake --build "$out/deps/brotli" -j$jobs --target brotlidec-static brotlicommon-static
    mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
    cp -r "$(source_dir brotli)/c/include/brotli" "$prefix/include/"
    for lib in brotlicommon brotlidec; do
      cp "$out/deps/brotli/lib$lib-static.a" "$prefix/lib/lib$lib.a"
      cp "$out/deps/brotli/lib$lib.pc" "$prefix/lib/pkgconfig/"
    done
  fi

  if [[ ! -e $prefix/lib/libfreetype.a ]]; then
    cmake_dependency freetype -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_BROTLI=ON \
      -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON \
      -DZLIB_ROOT="$prefix" -DBROTLIDEC_INCLUDE_DIRS="$prefix/include" \
      -DBROTLIDEC_LIBRARIES="$prefix/lib/libbrotlidec.a;$prefix/lib/libbrotlicommon.a"
    cmake --build "$out/deps/freetype" -j$jobs
    cmake --install "$out/deps/freetype" >/dev/null
  fi
}

# --- kestrow itself, from the root CMakeLists.txt: its libraries, the web target, the warm-up font
# (web/make_warm_up_font.py) and the site, put together in the build's site/.
build_kestrow() {
  step "building kestrow.js and kestrow.wasm"
  if [[ ! -e $out/kestrow/CMakeCache.txt ]]; then
    emcmake cmake -S "$root" -B "$out/kestrow" -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="$prefix" \
      -DZLIB_ROOT="$prefix" >/dev/null
  fi
  cmake --build "$out/kestrow" -j$jobs
}

copy_site() {
  mkdir -p "$site"
  cp -a "$out/kestrow/site/." "$site/"
  step "the site is in $site ($(wc -c <"$site/kestrow.wasm") bytes of WebAssembly); serve it with: bash web/serve.sh"
}

fetch_sources
build_dependencies
build_kestrow
copy_site
