#!/usr/bin/env bash
# Benchmarks kestrow on generated full-grid JIS fonts (94 x 94 = 8836 glyphs of random rows) at
# 16x16, 64x64 and 255x255 pixels, beside `wc -l` (the floor of reading the file line by line) and
# bdftopcf (which parses the same BDF into another bitmap format). Prints a Markdown table.
#
#   bench/run.sh [runs]      (default 10 runs a command; medians are reported)
#   KESTROW=/path/to/kestrow bench/run.sh   measures another build of kestrow
#
# Needs: cmake and a C++ compiler, hyperfine, xfonts-utils (bdftopcf), valgrind, time.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
out=bench/out
mkdir -p "$out"

missing=()
for tool in hyperfine bdftopcf valgrind /usr/bin/time; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if ((${#missing[@]})); then
  echo "missing: ${missing[*]} (apt-get install hyperfine xfonts-utils valgrind time)" >&2
  exit 1
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target kestrow >/dev/null
c++ -O2 -o "$out/make_bench_font" bench/make_bench_font.cpp
kestrow=${KESTROW:-$PWD/build/kestrow}  # KESTROW=path measures another build

# A font with a cell and no glyphs: what a run costs before the first byte of glyph data.
printf 'STARTFONT 2.1\nFONTBOUNDINGBOX 16 16 0 -2\nCHARS 0\nENDFONT\n' > "$out/empty.bdf"

median() {  # hyperfine CSV: command,mean,stddev,median,...
  awk -F, -v row="$2" 'NR == row + 1 { print $4 }' "$1"
}

echo "| cell | input | output | kestrow | wc -l | bdftopcf | kestrow / wc -l | kestrow / bdftopcf | ns per input byte (marginal) | instructions per input byte | peak RSS | RSS - output |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
hyperfine -N --style none --warmup 3 --runs "$runs" --export-csv "$out/empty.csv" \
  "$kestrow $out/empty.bdf $out/empty.fnt" >/dev/null 2>&1
empty=$(median "$out/empty.csv" 1)
for size in 16 64 255; do
  font=$out/grid$size.bdf
  [[ -s $font ]] || "$out/make_bench_font" "$size" "$font"
  bytes=$(stat -c %s "$font")
  hyperfine -N --style none --warmup 2 --runs "$runs" --export-csv "$out/grid$size.csv" \
    "$kestrow $font $out/grid$size.fnt" "wc -l $font" "bdftopcf -o $out/grid$size.pcf $font" >/dev/null 2>&1
  k=$(median "$out/grid$size.csv" 1)
  w=$(median "$out/grid$size.csv" 2)
  b=$(median "$out/grid$size.csv" 3)
  outBytes=$(stat -c %s "$out/grid$size.fnt")
  rssKb=$(/usr/bin/time -f %M "$kestrow" "$font" "$out/grid$size.fnt" 2>&1 >/dev/null | tail -n 1)
  instructions=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$kestrow" "$font" "$out/grid$size.fnt" 2>&1 >/dev/null |
                 sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
  awk -v s="$size" -v inBytes="$bytes" -v o="$outBytes" -v k="$k" -v w="$w" -v b="$b" -v e="$empty" \
      -v rss="$rssKb" -v ins="$instructions" 'BEGIN {
    printf "| %dx%d | %.1f MB | %.1f MB | %.1f ms | %.1f ms | %.1f ms | %.2f | %.2f | %.3f | %.2f | %.1f MiB | %+.1f MiB |\n",
      s, s, inBytes / 1e6, o / 1e6, k * 1e3, w * 1e3, b * 1e3, k / w, k / b, (k - e) * 1e9 / inBytes,
      ins / inBytes, rss / 1024, rss / 1024 - o / 1048576 }'
done
echo
echo "Medians of $runs runs each ($(date -u +%Y-%m-%d), $(nproc) cores). A run of kestrow on a font with no glyphs takes $(awk -v e="$empty" 'BEGIN { printf "%.1f ms", e * 1e3 }'); the marginal cost per byte leaves that out."
