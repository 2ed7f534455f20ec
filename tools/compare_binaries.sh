#!/bin/bash
# Runs two kestrow binaries on the same fonts and says where they differ: the file written, every
# message byte, or the exit status. For a change that must leave today's output as it is:
#
#   bash tools/compare_binaries.sh OLD_KESTROW NEW_KESTROW [EXTRA_OPTION]...
#
# EXTRA_OPTIONs go before the font in every run of NEW only (e.g. --codes sjis, to check that
# naming the default changes nothing). The fonts: examples/sample.bdf, every file of
# tests/fuzz/corpus (plain, and at --size 16 with and without --single-byte, so that the
# messages of a misused option are compared too), every BDF and PCF font (gzipped or not) under
# /usr/share/fonts/X11, and the TrueType and OpenType fonts of fonts-ipafont-gothic, fonts-misaki
# and fonts-dotgothic16 at --size 16, with and without --single-byte. Prints one line a
# difference and a closing count; exits 1 when anything differs.
#
# OUTLINE_SIZES, when set (e.g. OUTLINE_SIZES="$(seq 8 40)"), gives the sizes the outline fonts
# run at instead of 16, each with and without --single-byte and --codes unicode, and adds
# fonts-mona's mona.ttf (bitmap strikes at some sizes, outlines at the others): a check of the
# drawing itself, slower.
set -u
old=$1
new=$2
shift 2
extra=("$@")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

runs=0
differences=0

# compare LABEL OPTION... FONT
compare() {
  local label=$1
  shift
  # One output path for both, so that a message naming it reads the same.
  "$old" "$@" "$scratch/out.fnt" >"$scratch/old.out" 2>&1
  local old_status=$?
  [ -e "$scratch/out.fnt" ] && mv "$scratch/out.fnt" "$scratch/old.fnt"
  "$new" "${extra[@]}" "$@" "$scratch/out.fnt" >"$scratch/new.out" 2>&1
  local new_status=$?
  [ -e "$scratch/out.fnt" ] && mv "$scratch/out.fnt" "$scratch/new.fnt"
  runs=$((runs + 1))
  local what=""
  [ "$old_status" = "$new_status" ] || what="$what exit status $old_status -> $new_status;"
  cmp -s "$scratch/old.out" "$scratch/new.out" || what="$what messages;"
  if [ -e "$scratch/old.fnt" ] || [ -e "$scratch/new.fnt" ]; then
    cmp -s "$scratch/old.fnt" "$scratch/new.fnt" 2>/dev/null || what="$what file;"
  fi
  if [ -n "$what" ]; then
    echo "differs: $label:$what"
    differences=$((differences + 1))
  fi
  rm -f "$scratch/old.fnt" "$scratch/new.fnt"
}

compare "sample" "$source_dir/examples/sample.bdf"
if [ -d "$source_dir/tests/fuzz/corpus" ]; then
  for font in "$source_dir"/tests/fuzz/corpus/*; do
    compare "$font" "$font"
    compare "$font --size 16" --size 16 "$font"
    compare "$font --size 16 --single-byte" --size 16 --single-byte "$font"
  done
fi
while IFS= read -r font; do
  compare "$font" "$font"
done < <(find /usr/share/fonts/X11 -type f \( -name '*.bdf' -o -name '*.bdf.gz' -o -name '*.pcf' -o -name '*.pcf.gz' \) 2>/dev/null | sort)
outline_folders=(/usr/share/fonts/opentype/ipafont-gothic /usr/share/fonts/truetype/misaki /usr/share/fonts/truetype/dotgothic16)
if [ -z "${OUTLINE_SIZES:-}" ]; then
  while IFS= read -r font; do
    compare "$font --size 16" --size 16 "$font"
    compare "$font --size 16 --single-byte" --size 16 --single-byte "$font"
  done < <(find "${outline_folders[@]}" -type f \( -iname '*.ttf' -o -iname '*.otf' \) 2>/dev/null | sort)
else
  while IFS= read -r font; do
    for size in $OUTLINE_SIZES; do
      for codes in sjis unicode; do
        compare "$font --size $size --codes $codes" --size "$size" --codes "$codes" "$font"
        compare "$font --size $size --codes $codes --single-byte" --size "$size" --codes "$codes" --single-byte "$font"
      done
    done
  done < <(find "${outline_folders[@]}" /usr/share/fonts/truetype/mona -type f \( -iname '*.ttf' -o -iname '*.otf' \) 2>/dev/null | sort)
fi

echo "$runs runs, $differences with a difference"
[ "$differences" = 0 ]
