#!/usr/bin/env bash
# The Debian package as a user gets it: made by tools/package.sh in a folder of its own, judged
# by lintian, installed by dpkg into a scratch root, every file where it belongs, the man pages
# rendered by man, the completion asked as bash asks it, the installed programs run.
# Usage: package_test.sh SOURCE_DIR WORK_DIR. Exit status 77 (skipped) when a tool is missing.
set -euo pipefail
source_dir=$1
work=$2

source "$source_dir/tests/package/test_support.sh"
require_tools "dpkg-dev lintian man-db binutils" dpkg dpkg-deb dpkg-shlibdeps dpkg-buildflags lintian man readelf
make_scratch "$work"

build=$work/build-deb
build_with package.sh "$build"
deb=$build/kestrow_${version}_amd64.deb
[[ -f $deb ]] || fail "no $deb"
echo "built $deb"

# lintian, every tag shown. No warning is kept: any warning or error fails the test (see
# docs/manual.md, "Install"); info and pedantic tags are printed only.
lintian_status=0
lintian --pedantic --display-info --display-experimental "$deb" > "$scratch/lintian.txt" 2>&1 || lintian_status=$?
lintian_output=$(grep -v '^running with root privileges is not recommended!$' "$scratch/lintian.txt" || true)
printf 'lintian: %s\n' "${lintian_output:-no tags}"
((lintian_status == 0)) || fail "lintian exits with $lintian_status"
if grep -E '^[EW]: ' <<< "$lintian_output"; then fail "lintian reports the errors or warnings above"; fi

# The control fields, and the dependencies against what the programs load: the Debian package of
# every shared library the binaries name, and nothing else.
[[ $(dpkg-deb -f "$deb" Package) == kestrow ]] || fail "Package field"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "Version field"
[[ $(dpkg-deb -f "$deb" Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture field"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
dpkg-deb -x "$deb" "$scratch/extracted"
needed=$(readelf -dW "$scratch/extracted/usr/bin/kestrow" "$scratch/extracted/usr/bin/kestrow-dump" |
  sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u)
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
owners=$(for library in $needed; do
  dpkg -S "*/$triplet/$library" | awk -v path="/$triplet/$library" \
    'substr($2, length($2) - length(path) + 1) == path {sub(/:.*/, "", $1); print $1}'
done | sort -u)
packages=$(tr ',' '\n' <<< "$depends" | sed 's/^ *//; s/[ :(].*//' | sort -u)
[[ $packages == "$owners" ]] || fail "Depends names $(echo $packages), the libraries come from $(echo $owners)"

# Installed by dpkg into a scratch root (as any user: --force-not-root; the libraries are the
# host's, so the dependencies are not there to be checked).
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg --root="$root" --force-not-root --force-depends --force-bad-path -i "$deb" > "$scratch/dpkg.log" 2>&1 ||
  { cat "$scratch/dpkg.log"; fail "dpkg -i"; }
[[ $(dpkg --root="$root" -s kestrow | sed -n 's/^Status: //p') == "install ok installed" ]] || fail "dpkg status"
expected="/usr/bin/kestrow 755
/usr/bin/kestrow-dump 755
/usr/share/bash-completion/completions/kestrow 644
/usr/share/bash-completion/completions/kestrow-dump 644
/usr/share/doc/kestrow/README.md 644
/usr/share/doc/kestrow/changelog.gz 644
/usr/share/doc/kestrow/copyright 644
/usr/share/doc/kestrow/docs/design.md 644
/usr/share/doc/kestrow/docs/fontx2.md 644
/usr/share/doc/kestrow/docs/manual.md 644
/usr/share/doc/kestrow/examples/draw_text.c 644
/usr/share/doc/kestrow/examples/sample.bdf 644
/usr/share/man/man1/kestrow-dump.1.gz 644
/usr/share/man/man1/kestrow.1.gz 644"
installed=$(cd "$root" && find usr -type f -printf '/%p %m\n' | sort)
[[ $installed == "$expected" ]] || fail "installed files:"$'\n'"$installed"$'\n'"expected:"$'\n'"$expected"
[[ $(dpkg --root="$root" -L kestrow | sort | while read -r f; do [[ -f $root$f ]] && echo "$f"; done) == \
   "$(cut -d' ' -f1 <<< "$expected")" ]] || fail "dpkg -L lists other files"
echo "installed: every file where it belongs"

# The documents: README and docs/ as in the source, the copyright with kestrow's licence and
# FreeType's credit, Debian's changelog of this version.
cmp -s "$root/usr/share/doc/kestrow/README.md" "$source_dir/README.md" || fail "README.md differs"
for document in manual design fontx2; do
  cmp -s "$root/usr/share/doc/kestrow/docs/$document.md" "$source_dir/docs/$document.md" || fail "docs/$document.md differs"
done
grep -q '^Copyright: 2026 the kestrow developers$' "$root/usr/share/doc/kestrow/copyright" || fail "copyright: kestrow"
# FreeType's credit in the words its licence gives, and its site in that one form, wherever named.
credit='Portions of this software are copyright © 2022 The FreeType Project (www.freetype.org). All rights reserved.'
for document in "$root/usr/share/doc/kestrow/copyright" "$root/usr/share/doc/kestrow/README.md" \
  "$source_dir/LICENSE" "$source_dir/man/kestrow.1"; do
  words=$(sed 's/^ *\. *$//; s/\\(co/©/g' "$document" | tr -s ' \n' '  ')
  grep -qF "$credit" <<< "$words" || fail "$document: FreeType's credit"
  if grep -oE '[a-z/:.]*freetype\.org' <<< "$words" | grep -vx 'www\.freetype\.org'; then
    fail "$document: FreeType's site as above, not www.freetype.org"
  fi
done
[[ $(zcat "$root/usr/share/doc/kestrow/changelog.gz" | head -n 1) == "kestrow ($version) unstable; urgency=medium" ]] ||
  fail "changelog"

# The man pages: gzip -9n (no name, no time: the same bytes every build), the version on the .TH
# line, rendered by man without a warning.
for page in kestrow kestrow-dump; do
  gz=$root/usr/share/man/man1/$page.1.gz
  # ID1 ID2 deflate, no flags (no name), time 0, XFL 2 (best compression).
  [[ $(od -An -tx1 -N9 "$gz" | tr -d ' \n') == 1f8b08000000000002 ]] || fail "$page.1.gz is not gzip -9n"
  zcat "$gz" | cmp -s - <(sed "s/@PROJECT_VERSION@/$version/" "$source_dir/man/$page.1") ||
    fail "$page.1.gz is not man/$page.1 with the version"
  # .I or .B with a word and a lone mark prints them apart ("the font in , whose"): .IR and .BR join.
  if grep -nE '^\.(I|B) ([^"]* )?[,.;:]+$' "$source_dir/man/$page.1"; then fail "$page.1: a mark apart from its word"; fi
  rendered=$(MANWIDTH=80 man --warnings -l "$gz" 2> "$scratch/man.err")
  [[ ! -s $scratch/man.err ]] || { cat "$scratch/man.err"; fail "man warns on $page"; }
  title=${page^^}
  [[ $(head -n 1 <<< "$rendered") == "$title(1)"*"User Commands"*"$title(1)" ]] || fail "$page: man's first line"
  [[ $(tail -n 1 <<< "$rendered") == "kestrow $version "*"$title(1)" ]] || fail "$page: man's last line"
  grep -q '^EXIT STATUS$' <<< "$rendered" || fail "$page: no EXIT STATUS"
  echo "man -l $page.1.gz: $(wc -l <<< "$rendered") lines"
done

# The installed programs run (with the host's libraries) and say this version.
kestrow=$root/usr/bin/kestrow
dump=$root/usr/bin/kestrow-dump
[[ $("$kestrow" --version) == "kestrow $version" ]] || fail "kestrow --version"
[[ $("$dump" --version) == "kestrow-dump $version" ]] || fail "kestrow-dump --version"
[[ $("$kestrow" --help | sed -n 3p) == "Examples:" ]] || fail "kestrow --help: examples first"
# --help's first example as the package's user runs it: the line that names the package's sample,
# run in a folder of the user's own (the package's folders are root's), writing there.
read -ra example <<< "$("$kestrow" --help | grep -m1 '^ *kestrow /usr/share/doc/kestrow/')"
[[ ${example[0]} == kestrow && ${#example[@]} == 3 ]] || fail "kestrow --help: where the sample is"
cmp -s "$root${example[1]}" "$source_dir/examples/sample.bdf" || fail "the package's sample"
mkdir "$scratch/mine"
(cd "$scratch/mine" && "$kestrow" "$root${example[1]}" "${example[2]}") > /dev/null || fail "kestrow --help's first example"
grep -q '^glyphs: 11 of 32 bytes$' <<< "$("$dump" "$scratch/mine/${example[2]}")" || fail "kestrow-dump checks the sample"

# The completion, as bash calls it: COMP_WORDS and COMP_CWORD set, the function that `complete`
# names for the program called, COMPREPLY read back.
cmp -s "$root/usr/share/bash-completion/completions/kestrow" "$root/usr/share/bash-completion/completions/kestrow-dump" ||
  fail "the two completion files differ"
fonts=$scratch/fonts
mkdir -p "$fonts/folder"
(cd "$fonts" && touch a.bdf b.BDF.gz c.pcf d.pcf.gz e.ttf f.otf g.ttc h.woff i.woff2 j.otb K.OTB notes.txt out.fnt OUT2.FNT \
  sheet.png)
completions() {  # PROGRAM WORD...: the words offered for the last WORD, one a line, sorted
  (cd "$fonts" && bash --norc --noprofile -c '
    source "$1/usr/share/bash-completion/completions/$2"
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    function=$(complete -p "$1" | awk "{print \$(NF - 1)}")
    "$function"
    printf "%s\n" "${COMPREPLY[@]}"' _ "$root" "$@") | sed '/^$/d' | sort
}
expect_completion() {  # EXPECTED WORDS...
  local expected=$1 offered
  shift
  offered=$(completions "$@" | tr '\n' ' ' | sed 's/ $//')
  [[ $offered == "$expected" ]] || fail "completing '$*': offered '$offered', expected '$expected'"
}
options_of() { "$1" --help | grep -oE '^  --[a-z-]+' | sed 's/^ *//' | sort | tr '\n' ' ' | sed 's/ $//'; }
expect_completion "jis single unicode" kestrow --charset ""
expect_completion "unicode" kestrow --charset u
expect_completion "unicode" kestrow --charset = u
expect_completion "--single-byte --size" kestrow --size 16 --s
expect_completion "-- $(options_of "$kestrow")" kestrow -
expect_completion "K.OTB a.bdf b.BDF.gz c.pcf d.pcf.gz e.ttf f.otf folder g.ttc h.woff i.woff2 j.otb" kestrow ""
expect_completion "K.OTB a.bdf b.BDF.gz c.pcf d.pcf.gz e.ttf f.otf folder g.ttc h.woff i.woff2 j.otb" kestrow --only text --size 16 ""
expect_completion "$(cd "$fonts" && ls -A | sort | tr '\n' ' ' | sed 's/ $//')" kestrow a.bdf ""
expect_completion "" kestrow a.bdf out.fnt ""
# --pair writes into a folder: its second path is one.
expect_completion "folder" kestrow --pair --size 16 e.ttf ""
expect_completion "folder" kestrow --size=16 --pair -- e.ttf ""
expect_completion "OUT2.FNT folder out.fnt" kestrow-dump ""
expect_completion "OUT2.FNT folder out.fnt" kestrow-dump --pair out.fnt ""
expect_completion "$(options_of "$dump")" kestrow-dump -
expect_completion "folder sheet.png" kestrow-dump --png ""
expect_completion "sjis unicode" kestrow-dump --codes ""
expect_completion "" kestrow-dump --c-codes ""
expect_completion "$(cd "$fonts" && ls -A | sort | tr '\n' ' ' | sed 's/ $//')" kestrow-dump --c-codes name ""
expect_completion "OUT2.FNT folder out.fnt" kestrow-dump --c-codes name notes.txt ""
# The manual names the fonts completed, each suffix as the completion has it.
manual_suffixes=$(grep -A1 'fonts as kestrow.s input' "$source_dir/docs/manual.md" | tr '\n' ' ' | sed -n 's/.*input (`\([^`]*\)`.*/\1/p' |
  tr ' ' '\n' | sed -n 's/^\*//p' | sort)
completed_suffixes=$(sed -n 's/.*_kestrow_files "$word" \(\.bdf .*\)/\1/p' "$root/usr/share/bash-completion/completions/kestrow" |
  tr ' ' '\n' | sort)
[[ -n $manual_suffixes && $manual_suffixes == "$completed_suffixes" ]] ||
  fail "docs/manual.md's fonts completed: $(echo $manual_suffixes); the completion's: $(echo $completed_suffixes)"
echo "completion: --charset's and --codes' values, the options of --help, fonts, texts, FONTX2 files and --pair's folder"
echo "package test passed"
