#!/bin/bash
# Builds kestrow for the browser into build-web/site/: the converter and the viewer's pieces compiled
# to WebAssembly (kestrow.js, kestrow.wasm) beside the page and its worker. Needs Debian's
# emscripten, cmake, pkg-config, dpkg-dev and python3-fonttools. FreeType, libpng, zlib and brotli
# are Debian's own source packages, fetched once into build-web/sources/ and built into
# build-web/prefix/: FreeType the version this machine's libfreetype6 is (which the command line
# links), configured as Debian configures it, with web/freetype-wasm.patch (see there) applied.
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

for tool in emcmake cmake make pkg-config dpkg-source patch; do
  if ! command -v $tool >/dev/null; then
    echo "web/build.sh: $tool is missing (Debian: apt-get install emscripten cmake make pkg-config dpkg-dev)" >&2
    exit 1
  fi
done
if ! /usr/bin/python3 -c 'import fontTools' 2>/dev/null; then
  echo "web/build.sh: fontTools is missing, which draws the warm-up font (Debian: apt-get install python3-fonttools)" >&2
  exit 1
fi

# --- The sources: Debian's packages, with a sources list of our own (the system's apt stays as it is).
# FreeType is fetched at the version of this machine's libfreetype6, where there is one: the
# page's files are to be the command line's, and the command line draws with that one.
freetype_version() { dpkg-query -W -f='${source:Version}' libfreetype6 2>/dev/null || true; }

fetch_sources() {
  local version
  version=$(freetype_version)
  local wanted=freetype${version:+=$version}
  if compgen -G "$sources/freetype-*/configure" >/dev/null && compgen -G "$sources/zlib-*/CMakeLists.txt" >/dev/null &&
     compgen -G "$sources/brotli-*/CMakeLists.txt" >/dev/null && compgen -G "$sources/libpng1.6-*/CMakeLists.txt" >/dev/null &&
     [[ $(cat "$sources/freetype.wanted" 2>/dev/null) == "$wanted" ]]; then
    return
  fi
  step "fetching the Debian source packages of $wanted, libpng1.6, zlib and brotli into $sources"
  mkdir -p "$sources/lists/partial"
  cd "$sources"
  # Another FreeType's source goes first: apt-get would leave the old one unpacked in its place.
  rm -rf freetype-*/ freetype_* freetype.wanted
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    >sources.list
  local opts=(-o Dir::Etc::SourceList="$sources/sources.list" -o Dir::Etc::SourceParts=/dev/null
              -o Dir::State::Lists="$sources/lists" -o Debug::NoLocking=1)
  apt-get "${opts[@]}" update -q
  if ! apt-get "${opts[@]}" source -q "$wanted"; then
    echo "web/build.sh: Debian's freetype source $version (this machine's libfreetype6) cannot be fetched:" \
         "the page's FreeType is bookworm's own, which may draw otherwise than the command line's" >&2
    apt-get "${opts[@]}" source -q freetype
  fi
  echo "$wanted" >freetype.wanted
  for package in zlib brotli libpng1.6; do
    compgen -G "$sources/$package-*/CMakeLists.txt" >/dev/null || apt-get "${opts[@]}" source -q $package
  done
}

source_dir() { compgen -G "$sources/$1-*/$2" | head -1 | xargs dirname; }

# Configures a library's CMake build under emscripten.
cmake_dependency() {
  local name=$1
  shift
  step "building $name into $prefix"
  emcmake cmake -S "$(source_dir "$name" CMakeLists.txt)" -B "$out/deps/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
}

build_dependencies() {
  mkdir -p "$prefix"
  # zlib's CMakeLists.txt names win32/zlib1.rc on every platform, and Debian's source leaves out
  # win32/: an empty one lets it configure (it is not compiled). Only the static library is built,
  # and put in place here, as installing would build the shared one too.
  if [[ ! -e $prefix/lib/libz.a ]]; then
    mkdir -p "$(source_dir zlib CMakeLists.txt)/win32" && touch "$(source_dir zlib CMakeLists.txt)/win32/zlib1.rc"
    cmake_dependency zlib
    cmake --build "$out/deps/zlib" -j$jobs --target zlibstatic
    mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
    cp "$out/deps/zlib/libz.a" "$prefix/lib/"
    cp "$(source_dir zlib CMakeLists.txt)/zlib.h" "$out/deps/zlib/zconf.h" "$prefix/include/"
    cp "$out/deps/zlib/zlib.pc" "$prefix/lib/pkgconfig/"
  fi

  # Only the decoder, which FreeType needs for WOFF2. Under emscripten brotli installs nothing
  # itself, so its libraries, headers and pkg-config files are put in place here.
  if [[ ! -e $prefix/lib/libbrotlidec.a ]]; then
    cmake_dependency brotli -DBROTLI_DISABLE_TESTS=ON
    cmake --build "$out/deps/brotli" -j$jobs --target brotlidec-static brotlicommon-static
    mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
    cp -r "$(source_dir brotli CMakeLists.txt)/c/include/brotli" "$prefix/include/"
    for lib in brotlicommon brotlidec; do
      cp "$out/deps/brotli/lib$lib-static.a" "$prefix/lib/lib$lib.a"
      cp "$out/deps/brotli/lib$lib.pc" "$prefix/lib/pkgconfig/"
    done
  fi

  # Debian's libfreetype6 decodes PNG strikes with libpng: so does the page's.
  if [[ ! -e $prefix/lib/libpng16.a ]]; then
    cmake_dependency libpng1.6 -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
      -Dld-version-script=OFF -DZLIB_ROOT="$prefix"
    cmake --build "$out/deps/libpng1.6" -j$jobs --target png_static
    cmake --install "$out/deps/libpng1.6" >/dev/null
  fi

  if [[ ! -e $prefix/lib/libfreetype.a ]]; then
    build_freetype
  fi
}

# FreeType as Debian's rules configure it (./configure --without-bzip2 --without-harfbuzz, with zlib,
# libpng and brotli), so that its options and modules are the command line's: check_freetype
# compares the headers this writes with the machine's. WebAssembly's longs have 32 bits, where
# the command line's have 64: web/freetype-wasm.patch makes the black rasterizer work as on 64
# bits, and counts the results that do not fit in 32 (as do the handlers it adds of clang's
# signed-overflow and shift checks, asked for here), for the page to refuse a font whose
# conversion counted any. A copy of the source is patched; build-web/sources stays Debian's.
FREETYPE_CFLAGS="-O2 -fsanitize=signed-integer-overflow,shift -fsanitize-minimal-runtime"

build_freetype() {
  step "building freetype into $prefix"
  local copy=$out/deps/freetype-source
  rm -rf "$copy"
  cp -a "$(source_dir freetype configure)" "$copy"
  patch -d "$copy" -p1 -s <"$root/web/freetype-wasm.patch"
  (
    cd "$copy"
    # emconfigure's pkg-config looks in EM_PKG_CONFIG_PATH.
    EM_PKG_CONFIG_PATH=$prefix/lib/pkgconfig emconfigure ./configure --host=wasm32-unknown-emscripten \
      --prefix="$prefix" --disable-shared --without-bzip2 --without-harfbuzz --with-zlib=yes --with-png=yes \
      --with-brotli=yes CFLAGS="$FREETYPE_CFLAGS" >"$out/deps/freetype-configure.log" 2>&1 ||
      { tail -n 20 "$out/deps/freetype-configure.log" >&2; exit 1; }
    emmake make -j$jobs >"$out/deps/freetype-make.log" 2>&1 || { tail -n 20 "$out/deps/freetype-make.log" >&2; exit 1; }
    make install >/dev/null
  )
}

# The page's FreeType against the command line's: the same version, options and modules, or the
# build says where they part (without libfreetype-dev there is nothing to compare with).
check_freetype() {
  local native=/usr/include/freetype2/freetype/config
  [[ -d $native ]] || return 0
  local version fetched header differs=0
  version=$(freetype_version)
  fetched=$(basename "$(compgen -G "$sources/freetype_*.dsc" | head -1)" .dsc)
  if [[ -n $version && ${fetched#freetype_} != "${version#*:}" ]]; then
    echo "web/build.sh: the page's FreeType is ${fetched#freetype_}, this machine's libfreetype6 $version" >&2
    differs=1
  fi
  for header in ftoption.h ftmodule.h ftconfig.h; do
    if ! diff <(grep -v 'Generated\|generated file' "$native/$header") \
              <(grep -v 'Generated\|generated file' "$prefix/include/freetype2/freetype/config/$header") >/dev/null; then
      echo "web/build.sh: the page's FreeType differs from the machine's in $header" >&2
      differs=1
    fi
  done
  ((differs == 0)) || { echo "web/build.sh: the page's files may differ from the command line's" >&2; exit 1; }
}

# The page's FreeType counts the results beyond its 32 bits, each way it counts them, and nothing
# else (web/check_freetype_counts.c): without that, the page could offer a file unlike the command
# line's.
check_freetype_counts() {
  local check=$out/deps/check_freetype_counts
  # shellcheck disable=SC2046  # pkg-config's flags are words
  emcc -O2 "$root/web/check_freetype_counts.c" -o "$check.js" $(pkg-config --cflags --static --libs freetype2)
  node --no-experimental-fetch "$check.js" || { echo "web/build.sh: the page's FreeType does not count what it cannot keep" >&2; exit 1; }
}

# What the prefix was built from: the sources, the patch and this script's FreeType flags. Built
# from anything else, it is built again, and kestrow configured and linked again with it.
prefix_recipe() {
  cat "$sources/freetype.wanted"
  ls -d "$sources"/*/
  sha256sum "$root/web/freetype-wasm.patch" | cut -d' ' -f1
  echo "$FREETYPE_CFLAGS"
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
if [[ $(cat "$prefix/recipe" 2>/dev/null) != "$(prefix_recipe)" ]]; then
  rm -rf "$prefix" "$out/deps" "$out/kestrow/CMakeCache.txt"
fi
build_dependencies
prefix_recipe >"$prefix/recipe"
check_freetype
check_freetype_counts
build_kestrow
copy_site
