#!/usr/bin/env bash
# Benchmarks kestrow. First the goals: each path's ratio to the tool a user would run instead (or
# to the floor of reading the file), from interleaved runs on this machine, beside the goal, and
# each path's peak memory beside the output it holds. Then the detail: generated full-grid JIS
# fonts (94 x 94 = 8836 glyphs of random rows) at 16x16, 64x64 and 255x255 pixels, beside `wc -l`
# (the floor of reading the file line by line) and bdftopcf (which parses the same BDF into another
# bitmap format), and with the output on tmpfs, where flushing it to the disk costs nothing. Then
# Unicode fonts of as many glyphs, whole and cut to a text of 2,000 kanji, against the JIS font of
# the same cell. Last, fonts read through FreeType: ipag.ttf at 16 and 64 pixels against otf2bdf,
# shnmk16.pcf.gz against pcf2bdf. Prints Markdown tables, and writes them to bench/results.md
# beneath a header that says when, on what machine (processor, cores and memory, from /proc) and
# at which commit they were measured: the results file that the documents point to. A run that
# fails leaves the last results file as it was.
#
#   bench/run.sh [runs]           (default 10 runs a command; medians are reported)
#   bench/run.sh --goals [runs]   only the table of goals
#   KESTROW=/path/to/kestrow bench/run.sh   measures another build of kestrow
#   KESTROW_BENCH_RESULTS=FILE bench/run.sh   writes the results to FILE, not bench/results.md
#
# Needs: cmake and a C++ compiler, python3, hyperfine, xfonts-utils (bdftopcf), valgrind, time; for
# the FreeType rows fonts-ipafont-gothic, otf2bdf, xfonts-shinonome and pcf2bdf; for the page's rows
# the page built (web/build.sh) and chromium with chromium-driver and python3-selenium (else it says
# what it skips).
set -euo pipefail
cd "$(dirname "$0")/.."
goalsOnly=false
if [[ ${1:-} == --goals ]]; then
  goalsOnly=true
  shift
fi
runs=${1:-10}
out=bench/out
mkdir -p "$out"
results=${KESTROW_BENCH_RESULTS:-bench/results.md}

missing=()
for tool in hyperfine bdftopcf valgrind /usr/bin/time; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if ((${#missing[@]})); then
  echo "missing: ${missing[*]} (apt-get install hyperfine xfonts-utils valgrind time)" >&2
  exit 1
fi

# The results file's header: the date, the machine and the commit measured.
resultsHeader() {
  local cpu memory commit
  cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
  memory=$(awk '/^MemTotal:/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
  commit=$(git -c safe.directory="$PWD" rev-parse --short HEAD 2>/dev/null || echo unknown)
  if [[ $commit != unknown && -n $(git -c safe.directory="$PWD" status --porcelain --untracked-files=no) ]]; then
    commit="$commit, with changes not committed"
  fi
  echo "# Benchmark results"
  echo
  echo "Written by \`bench/run.sh\`, which says what each table measures; each run replaces this file."
  echo
  echo "- date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "- machine: ${cpu:-unknown processor}, $(nproc) cores, $memory of memory"
  echo "- load average before the run: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "- commit: $commit"
  echo "- kestrow measured: ${KESTROW:-build/kestrow, built from that commit}"
  if $goalsOnly; then echo "- command: \`bench/run.sh --goals $runs\`"; else echo "- command: \`bench/run.sh $runs\`"; fi
  echo
}

# The run records itself: the script runs again beneath the header, its output shown and written
# beside the results file, which it replaces once the run is complete.
if [[ -z ${KESTROW_BENCH_RECORDING:-} ]]; then
  partial=$(mktemp "$results.XXXXXX")
  trap 'rm -f "$partial"' EXIT
  { resultsHeader; KESTROW_BENCH_RECORDING=1 bash bench/run.sh "$@"; } | tee "$partial"
  chmod 644 "$partial"
  mv "$partial" "$results"
  echo "written to $results"
  exit 0
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target kestrow >/dev/null
rm -f "$out/jis-per-glyph.txt" "$out/jis-instructions.txt"
c++ -O2 -o "$out/make_bench_font" bench/make_bench_font.cpp
kestrow=${KESTROW:-$PWD/build/kestrow}  # KESTROW=path measures another build

# A font with a cell and no glyphs: what a run costs before the first byte of glyph data.
printf 'STARTFONT 2.1\nFONTBOUNDINGBOX 16 16 0 -2\nCHARS 0\nENDFONT\n' > "$out/empty.bdf"

median() {  # hyperfine CSV: command,mean,stddev,median,...
  awk -F, -v row="$2" 'NR == row + 1 { print $4 }' "$1"
}

shm=$(mktemp -d /dev/shm/kestrow-bench-XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$shm"' EXIT

ipag=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
shnmk16=/usr/share/fonts/X11/misc/shnmk16.pcf.gz
freetypeTools() { [[ -r $ipag && -r $shnmk16 ]] && command -v otf2bdf >/dev/null && command -v pcf2bdf >/dev/null; }

# The goals. kestrow and the other command run in turn (bench/interleave.py), kestrow's output on
# tmpfs and removed before every run: freeing the file a run replaces is the file system's work,
# not the conversion's. Memory is the peak RSS over the runs less the file written, whose bytes a
# FONTX2 writer must hold until its header is known: at most 16 MiB more on every path.
# goalRow LABEL OUTPUT "KESTROW COMMAND" [OTHER_LABEL GOAL "OTHER COMMAND"]
goalRow() {
  local label=$1 output=$2 mine=$3 otherLabel=${4:-} goal=${5:-} other=${6:-}
  local result
  # shellcheck disable=SC2086  # the commands are words without spaces
  if [[ -n $other ]]; then
    result=$(python3 bench/interleave.py --runs "$runs" --prepare "rm -f $output" -- $mine -- $other)
  else
    result=$(python3 bench/interleave.py --runs "$runs" --prepare "rm -f $output" -- $mine)
  fi
  $mine >/dev/null 2>&1 || true
  echo "$result" | awk -v label="$label" -v otherLabel="$otherLabel" -v goal="$goal" -v o="$(stat -c %s "$output")" '
    NR == 1 { k = $1; rss = $2 }
    NR == 2 { t = $1 }
    END {
      over = rss / 1024 - o / 1048576
      if (otherLabel == "") ratio = "| | | |"
      else ratio = sprintf("| %s | %.1f ms | %.2f | <= %s %s |", otherLabel, t * 1e3, k / t, goal, k / t <= goal ? "(met)" : "(NOT met)")
      printf "| %s | %.1f ms %s %.1f MiB | %+.1f MiB | <= 16 MiB %s |\n", label, k * 1e3, ratio, rss / 1024, over,
        over <= 16 ? "(met)" : "(NOT met)"
    }'
}

echo "| path | kestrow | other | other's time | kestrow / other | goal | peak RSS | RSS - output | goal |"
echo "|---|---|---|---|---|---|---|---|---|"
if freetypeTools; then
  # otf2bdf exits with a status of its own even when it wrote the font: interleave.py ignores it.
  goalRow "ipag.ttf at 16 pixels" "$shm/ipag16.fnt" "$kestrow --size 16 $ipag $shm/ipag16.fnt" \
    "otf2bdf -p 16 -r 72" 0.5 "otf2bdf -p 16 -r 72 -o $shm/ipag16.bdf $ipag"
fi
[[ -s $out/grid255.bdf ]] || "$out/make_bench_font" 255 "$out/grid255.bdf"
goalRow "147 MB 255x255 BDF" "$shm/grid255.fnt" "$kestrow $out/grid255.bdf $shm/grid255.fnt" \
  "wc -l" 1.2 "wc -l $out/grid255.bdf"
for size in 16 64; do
  [[ -s $out/grid$size.bdf ]] || "$out/make_bench_font" "$size" "$out/grid$size.bdf"
  goalRow "${size}x${size} grid BDF" "$shm/grid$size.fnt" "$kestrow $out/grid$size.bdf $shm/grid$size.fnt"
done
goalRow "the sample font" "$shm/sample.fnt" "$kestrow examples/sample.bdf $shm/sample.fnt"
if freetypeTools; then
  goalRow "shnmk16.pcf.gz" "$shm/shnmk16.fnt" "$kestrow $shnmk16 $shm/shnmk16.fnt"
  goalRow "ipag.ttf at 64 pixels" "$shm/ipag64.fnt" "$kestrow --size 64 $ipag $shm/ipag64.fnt"
else
  echo "The FreeType rows are skipped: they need fonts-ipafont-gothic, otf2bdf, xfonts-shinonome and pcf2bdf."
fi
echo
echo "Medians of $runs interleaved runs each ($(date -u +%Y-%m-%d), $(nproc) cores)."
echo
# The page: a fresh page's first conversion and the 147 MB BDF, against this build's command line
# run between the page's runs. Skipped, with a line that says why, without the page built
# (web/build.sh) or a browser to run it.
if [[ -d build-web/site ]]; then
  /usr/bin/python3 bench/web_first_conversion.py --site build-web/site --kestrow "$kestrow" \
    --runs "$(( runs < 5 ? runs : 5 ))" --large-font "$out/grid255.bdf"
else
  echo "The page's rows are skipped: build the page first (bash web/build.sh)."
fi
# What fresh memory costs here, in 4 KiB pages (a browser page's) and 2 MiB pages (the command
# line's large blocks): what the page's large conversions pay for every byte they touch first.
echo '```'
cc -O2 -o "$out/fresh_pages" bench/fresh_pages.c && "$out/fresh_pages" || echo "bench/fresh_pages.c could not be measured"
echo '```'
if $goalsOnly; then exit 0; fi
echo

echo "| cell | input | output | kestrow | wc -l | bdftopcf | kestrow / wc -l | kestrow / bdftopcf | ns per input byte (marginal) | instructions per input byte | peak RSS | RSS - output | output on tmpfs | flush to disk |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
hyperfine -N --style none --warmup 3 --runs "$runs" --export-csv "$out/empty.csv" \
  "$kestrow $out/empty.bdf $out/empty.fnt" >/dev/null 2>&1
empty=$(median "$out/empty.csv" 1)
for size in 16 64 255; do
  font=$out/grid$size.bdf
  [[ -s $font ]] || "$out/make_bench_font" "$size" "$font"
  bytes=$(stat -c %s "$font")
  hyperfine -N --style none --warmup 2 --runs "$runs" --export-csv "$out/grid$size.csv" \
    "$kestrow $font $out/grid$size.fnt" "wc -l $font" "bdftopcf -o $out/grid$size.pcf $font" \
    "$kestrow $font $shm/grid$size.fnt" >/dev/null 2>&1
  k=$(median "$out/grid$size.csv" 1)
  w=$(median "$out/grid$size.csv" 2)
  b=$(median "$out/grid$size.csv" 3)
  t=$(median "$out/grid$size.csv" 4)
  echo "$size $t" >> "$out/jis-per-glyph.txt"
  outBytes=$(stat -c %s "$out/grid$size.fnt")
  rssKb=$(/usr/bin/time -f %M "$kestrow" "$font" "$out/grid$size.fnt" 2>&1 >/dev/null | tail -n 1)
  instructions=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$kestrow" "$font" "$out/grid$size.fnt" 2>&1 >/dev/null |
                 sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
  echo "$size $instructions" >> "$out/jis-instructions.txt"
  awk -v s="$size" -v inBytes="$bytes" -v o="$outBytes" -v k="$k" -v w="$w" -v b="$b" -v e="$empty" \
      -v rss="$rssKb" -v ins="$instructions" -v t="$t" 'BEGIN {
    printf "| %dx%d | %.1f MB | %.1f MB | %.1f ms | %.1f ms | %.1f ms | %.2f | %.2f | %.3f | %.2f | %.1f MiB | %+.1f MiB | %.1f ms | %+.1f ms |\n",
      s, s, inBytes / 1e6, o / 1e6, k * 1e3, w * 1e3, b * 1e3, k / w, k / b, (k - e) * 1e9 / inBytes,
      ins / inBytes, rss / 1024, rss / 1024 - o / 1048576, t * 1e3, (k - t) * 1e3 }'
done

# Unicode fonts of 8836 glyphs, whole and cut to 2,000 kanji, against the JIS font of the cell;
# both with the output on tmpfs, so that the disk's flushing time does not blur the comparison.
"$out/make_bench_font" --text 2000 "$out/kanji2000.txt"
echo
emptyInstructions=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$kestrow" "$out/empty.bdf" "$out/empty.fnt" 2>&1 >/dev/null |
                    sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
echo "| font | input | output | kestrow, output on tmpfs | ns per glyph (marginal) | JIS font of the cell, ns per glyph | per glyph / JIS | instructions per glyph (marginal) | JIS font of the cell | instructions / JIS | peak RSS | RSS - output |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
for size in 16 64; do
  font=$out/unicode$size.bdf
  [[ -s $font ]] || "$out/make_bench_font" --unicode "$size" "$font"
  bytes=$(stat -c %s "$font")
  jis=$(awk -v s="$size" '$1 == s { print $2 }' "$out/jis-per-glyph.txt" | tail -n 1)
  jisInstructions=$(awk -v s="$size" '$1 == s { print $2 }' "$out/jis-instructions.txt" | tail -n 1)
  for only in "" "--only $out/kanji2000.txt"; do
    hyperfine -N --style none --warmup 2 --runs "$runs" --export-csv "$out/unicode.csv" \
      "$kestrow $only $font $shm/unicode$size.fnt" >/dev/null 2>&1
    k=$(median "$out/unicode.csv" 1)
    outBytes=$(stat -c %s "$shm/unicode$size.fnt")
    rssKb=$(/usr/bin/time -f %M $kestrow $only "$font" "$out/unicode$size.fnt" 2>&1 >/dev/null | tail -n 1)
    instructions=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null $kestrow $only "$font" "$out/unicode$size.fnt" 2>&1 >/dev/null |
                   sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
    label="Unicode ${size}x${size}${only:+, --only 2,000 kanji}"
    awk -v label="$label" -v inBytes="$bytes" -v o="$outBytes" -v k="$k" -v e="$empty" -v j="$jis" \
        -v rss="$rssKb" -v i="$instructions" -v ji="$jisInstructions" -v ei="$emptyInstructions" 'BEGIN {
      printf "| %s | %.1f MB | %.1f MB | %.1f ms | %.0f | %.0f | %.2f | %.0f | %.0f | %.2f | %.1f MiB | %+.1f MiB |\n",
        label, inBytes / 1e6, o / 1e6, k * 1e3, (k - e) * 1e9 / 8836, (j - e) * 1e9 / 8836, (k - e) / (j - e),
        (i - ei) / 8836, (ji - ei) / 8836, (i - ei) / (ji - ei), rss / 1024, rss / 1024 - o / 1048576 }'
  done
done
echo
# Fonts read through FreeType, against the tools that make their BDF form: an outline font at 16
# and 64 pixels against otf2bdf (goal: at most half its time), Shinonome 16's PCF against
# pcf2bdf alone (goal: faster). Needs fonts-ipafont-gothic, otf2bdf, xfonts-shinonome, pcf2bdf.
if freetypeTools; then
  echo "| font | kestrow, output on tmpfs | other tool | other tool's time | kestrow / other | peak RSS | RSS - output |"
  echo "|---|---|---|---|---|---|---|"
  row() {  # label, other tool's name, kestrow command, other command, output
    hyperfine -N --style none --warmup 2 --runs "$runs" --export-csv "$out/ft.csv" "$3" "$4" >/dev/null 2>&1 || true
    local k o rss outBytes
    k=$(median "$out/ft.csv" 1)
    o=$(median "$out/ft.csv" 2)
    rss=$( { /usr/bin/time -f %M $3 >/dev/null; } 2>&1 | tail -n 1)
    outBytes=$(stat -c %s "$5")
    awk -v l="$1" -v n="$2" -v k="$k" -v o="$o" -v r="$rss" -v b="$outBytes" 'BEGIN {
      printf "| %s | %.1f ms | %s | %.1f ms | %.2f | %.1f MiB | %+.1f MiB |\n", l, k * 1e3, n, o * 1e3, k / o, r / 1024, r / 1024 - b / 1048576 }'
  }
  for size in 16 64; do
    # otf2bdf exits with a status of its own even when it wrote the font.
    row "ipag.ttf at $size pixels" "otf2bdf -p $size -r 72" "$kestrow --size $size $ipag $shm/ipag$size.fnt" \
      "sh -c 'otf2bdf -p $size -r 72 -o $shm/ipag$size.bdf $ipag || true'" "$shm/ipag$size.fnt"
  done
  row "shnmk16.pcf.gz" "pcf2bdf" "$kestrow $shnmk16 $shm/shnmk16.fnt" "pcf2bdf -o $shm/shnmk16.bdf $shnmk16" \
    "$shm/shnmk16.fnt"
else
  echo "FreeType rows skipped: they need fonts-ipafont-gothic, otf2bdf, xfonts-shinonome and pcf2bdf"
fi

echo
echo "Medians of $runs runs each ($(date -u +%Y-%m-%d), $(nproc) cores). A run of kestrow on a font with no glyphs takes $(awk -v e="$empty" 'BEGIN { printf "%.1f ms", e * 1e3 }'); the marginal cost per byte leaves that out."
