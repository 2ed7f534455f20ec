#!/usr/bin/env bash
# Makes the release binary, build-release/kestrow-<version>-linux-x86_64.tar.gz: kestrow and
# kestrow-dump linked fully statically (glibc, libstdc++, FreeType, brotli, libpng, zlib), so they
# run on any x86-64 Linux with nothing else installed, with their man pages, README.md and the
# documents it links to in docs/, LICENSE, CREDITS, the sample font examples/sample.bdf and the
# firmware example examples/draw_text.c. Needs Debian's cmake g++ pkg-config
# libfreetype-dev libbrotli-dev libpng-dev zlib1g-dev. The build folder may be given:
# bash tools/release.sh [BUILD].
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$source_dir/build-release}")

cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKESTROW_STATIC=ON -DKESTROW_STATIC_DUMP=ON \
  -DKESTROW_TESTS=OFF -DCMAKE_REQUIRE_FIND_PACKAGE_PNG=ON -DCMAKE_REQUIRE_FIND_PACKAGE_ZLIB=ON
# A release that reads no PCF or outline fonts is no release.
if ! grep -q '^FREETYPE_FOUND:INTERNAL=1$' "$build/CMakeCache.txt"; then
  echo "release.sh: FreeType not found (Debian: libfreetype-dev libbrotli-dev pkg-config)" >&2
  exit 1
fi
cmake --build "$build" -j2 --target kestrow kestrow-dump kestrow_documents

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=kestrow-$version-linux-x86_64
for program in kestrow kestrow-dump; do
  # No program interpreter and no shared library: the kernel runs it as it is.
  if readelf -lW "$build/$program" | grep -q INTERP || readelf -dW "$build/$program" | grep -q NEEDED; then
    echo "release.sh: $build/$program is not linked statically" >&2
    exit 1
  fi
done

stage=$build/stage
rm -rf "$stage"
mkdir -p "$stage"
# Every mode set here, none left to the umask: the same sources give the same tarball for anyone.
install -m 755 -d "$stage/$name"
install -m 755 -s "$build/kestrow" "$build/kestrow-dump" "$stage/$name/"
install -m 644 "$build/man/kestrow.1" "$build/man/kestrow-dump.1" "$source_dir/README.md" \
  "$source_dir/LICENSE" "$source_dir/CREDITS" "$stage/$name/"
# The documents in docs/ beside README.md, as in the sources, so that its links hold.
install -m 755 -d "$stage/$name/docs"
install -m 644 "$source_dir/docs/manual.md" "$source_dir/docs/design.md" "$source_dir/docs/fontx2.md" "$stage/$name/docs/"
# Where `kestrow --help`'s first example finds it, run in the tarball's folder.
install -m 755 -d "$stage/$name/examples"
install -m 644 "$source_dir/examples/sample.bdf" "$source_dir/examples/draw_text.c" "$stage/$name/examples/"
# The same sources give the same bytes: names sorted, no owner, the last commit's time.
epoch=${SOURCE_DATE_EPOCH:-$(git -c safe.directory="$source_dir" -C "$source_dir" log -1 --format=%ct 2>/dev/null || echo 0)}
tar --sort=name --owner=0 --group=0 --numeric-owner --mode=u+w,go-w,a+rX --mtime="@$epoch" -C "$stage" -cf - "$name" |
  gzip -9n > "$build/$name.tar.gz"
rm -rf "$stage"
echo "$build/$name.tar.gz"
