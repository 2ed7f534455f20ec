#!/usr/bin/env bash
# The release binary as a user gets it: made by tools/release.sh in a folder of its own, the
# tarball's name and files, both programs linked statically, and, as root, both run in an empty
# chroot made of the tarball's files alone (no libc, no /dev, nothing else), doing what the
# test build's programs do on the same input, byte for byte.
# Usage: release_test.sh SOURCE_DIR WORK_DIR KESTROW KESTROW_DUMP (the test build's programs).
# Exit status 77 (skipped) when a tool is missing, or for the chroot when not root.
set -euo pipefail
source_dir=$1
work=$2
host_kestrow=$3
host_dump=$4

source "$source_dir/tests/package/test_support.sh"
require_tools "binutils tar gzip coreutils" readelf nm tar gzip chroot
make_scratch "$work"

build=$work/build-release
build_with release.sh "$build"
name=kestrow-$version-linux-x86_64
tarball=$build/$name.tar.gz
[[ -f $tarball ]] || fail "no $tarball"
echo "built $tarball"

expected="$name/
$name/CREDITS
$name/LICENSE
$name/README.md
$name/docs/
$name/docs/design.md
$name/docs/fontx2.md
$name/docs/manual.md
$name/examples/
$name/examples/draw_text.c
$name/examples/sample.bdf
$name/kestrow
$name/kestrow-dump
$name/kestrow-dump.1
$name/kestrow.1"
[[ $(tar -tzf "$tarball" | sort) == "$expected" ]] || fail "the tarball holds:"$'\n'"$(tar -tzf "$tarball")"
# Folders and files open to all, the programs executable, whatever the umask of whoever made it:
# made again under umask 077, the tarball is the same to the byte.
modes=$(tar -tvzf "$tarball" | awk '{print $1}' | sort | uniq -c | awk '{print $2 "x" $1}' | tr '\n' ' ')
[[ $modes == "-rw-r--r--x10 -rwxr-xr-xx2 drwxr-xr-xx3 " ]] || fail "the tarball's modes: $modes"
first=$(sha256sum < "$tarball")
(umask 077 && bash "$source_dir/tools/release.sh" "$build" > "$work/release-umask.log" 2>&1) || fail "release.sh under umask 077"
[[ $(sha256sum < "$tarball") == "$first" ]] || fail "under umask 077 the tarball differs"
root=$scratch/root
mkdir "$root"
tar -xzf "$tarball" -C "$root"
for program in kestrow kestrow-dump; do
  # No program interpreter and no shared library.
  headers=$(readelf -lW "$root/$name/$program")
  dynamic=$(readelf -dW "$root/$name/$program")
  [[ $headers == *"Elf file type is EXEC"* ]] || fail "$program: readelf says"$'\n'"$headers"
  [[ $headers != *INTERP* ]] || fail "$program has a program interpreter"
  [[ $dynamic != *NEEDED* ]] || fail "$program needs shared libraries"
  grep -q "^\.TH .* \"kestrow $version\" " "$root/$name/$program.1" || fail "$program.1: the version on .TH"
done
# What the programs hold, from the build's symbols (the tarball's programs are stripped).
nm "$build/kestrow" > "$scratch/kestrow.symbols"
nm "$build/kestrow-dump" > "$scratch/kestrow-dump.symbols"
grep -q ' T FT_Init_FreeType$' "$scratch/kestrow.symbols" || fail "kestrow holds no FreeType"
grep -q ' T BrotliDecoderDecompressStream$' "$scratch/kestrow.symbols" || fail "kestrow holds no brotli"
grep -q ' T inflate$' "$scratch/kestrow.symbols" || fail "kestrow holds no zlib"
grep -q ' T png_create_write_struct$' "$scratch/kestrow-dump.symbols" || fail "kestrow-dump holds no libpng"
tr -s ' \n' '  ' < "$root/$name/LICENSE" |
  grep -qF 'Portions of this software are copyright © 2022 The FreeType Project (www.freetype.org). All rights reserved.' ||
  fail "LICENSE: FreeType's credit"
echo "tarball: $(tar -tzf "$tarball" | wc -l) entries, both programs static"

if ((EUID != 0)); then
  echo "skipped: running the programs in an empty chroot needs root (the checks above passed)"
  exit 77
fi

# The chroot holds the tarball's files and nothing else; fonts come in on standard input.
[[ $(cd "$root" && find . -mindepth 1 | sed 's|^\./||' | sort) == "$(sed 's|/$||' <<< "$expected")" ]] ||
  fail "the chroot holds more than the tarball"
in_chroot() { chroot "$root" "/$name/$@"; }
[[ $(in_chroot kestrow --version) == "kestrow $version" ]] || fail "kestrow --version in the chroot"
[[ $(in_chroot kestrow-dump --version) == "kestrow-dump $version" ]] || fail "kestrow-dump --version in the chroot"
[[ $(in_chroot kestrow --help | sed -n 3p) == "Examples:" ]] || fail "kestrow --help in the chroot"
grep -q '^Examples:$' <<< "$(in_chroot kestrow-dump --help)" || fail "kestrow-dump --help in the chroot"
# --help's first example, run in the tarball's folder: here the root of a chroot of its own.
read -ra example <<< "$(in_chroot kestrow --help | sed -n 4p)"
[[ ${example[0]} == kestrow ]] || fail "kestrow --help's first example: ${example[*]}"
chroot "$root/$name" /kestrow "${example[@]:1}" > /dev/null || fail "kestrow --help's first example in the tarball"
"$host_kestrow" "$source_dir/examples/sample.bdf" "$scratch/sample.fnt" > /dev/null
cmp "$root/$name/${example[2]}" "$scratch/sample.fnt" || fail "kestrow --help's first example: the file differs"
rm "$root/$name/${example[2]}"
mkdir "$scratch/host"
# BDF, PCF and BDF in gzip (zlib), an outline font as WOFF (FreeType, zlib), its single-byte file.
cases=("sample.bdf|" "tiny.pcf.gz|" "tiny.bdf.gz|--place" "tiny.woff|--size 8" "tiny.ttf|--size 8 --single-byte")
n=0
for entry in "${cases[@]}"; do
  font=${entry%%|*}
  read -ra options <<< "${entry#*|}"
  input=$source_dir/tests/fuzz/corpus/$font
  n=$((n + 1))
  chrooted=$(in_chroot kestrow "${options[@]}" - "font$n.fnt" < "$input") || fail "kestrow $font in the chroot"
  hosted=$(cd "$scratch/host" && "$host_kestrow" "${options[@]}" - "font$n.fnt" < "$input") || fail "kestrow $font"
  [[ $chrooted == "$hosted" ]] || fail "$font: the chroot's kestrow says"$'\n'"$chrooted"$'\n'"the test build's"$'\n'"$hosted"
  cmp "$root/font$n.fnt" "$scratch/host/font$n.fnt" || fail "$font: the files differ"
  # kestrow-dump checks it, draws it as text and as a PNG (libpng, zlib) as the test build does.
  [[ $(in_chroot kestrow-dump "font$n.fnt") == "$(cd "$scratch/host" && "$host_dump" "font$n.fnt")" ]] ||
    fail "$font: kestrow-dump in the chroot differs"
  in_chroot kestrow-dump --png "sheet$n.png" "font$n.fnt" > /dev/null || fail "$font: kestrow-dump --png in the chroot"
  (cd "$scratch/host" && "$host_dump" --png "sheet$n.png" "font$n.fnt" > /dev/null)
  cmp "$root/sheet$n.png" "$scratch/host/sheet$n.png" || fail "$font: the PNGs differ"
  echo "in the chroot: $font ${options[*]}: the same file, check and PNG as the test build"
done
# A text drawn with the sample's glyphs.
chrooted=$(in_chroot kestrow-dump --text '日本' font1.fnt) || fail "kestrow-dump --text in the chroot"
hosted=$(cd "$scratch/host" && "$host_dump" --text '日本' font1.fnt)
[[ $chrooted == "$hosted" ]] || fail "kestrow-dump --text in the chroot differs"
echo "release test passed"
