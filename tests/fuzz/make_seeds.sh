#!/usr/bin/env bash
# Makes the fuzz target's seeds in binary formats from fonts drawn here: a tiny PCF (bdftopcf, from
# Debian's xfonts-utils), the same gzipped, a gzipped BDF, and a tiny TrueType font with outlines
# and a Unicode map, as TTF, gzipped TTF, as WOFF and in a collection with a second face (also on its own), by
# Debian's python3-fonttools, run by the system's python3. Run once; the seeds are committed.
set -euo pipefail
cd "$(dirname "$0")/corpus"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/tiny.bdf" <<'BDF'
STARTFONT 2.1
FONT -Kestrow-Tiny-Medium-R-Normal--4-40-75-75-C-40-JISX0208.1983-0
SIZE 4 75 75
FONTBOUNDINGBOX 4 4 0 -1
STARTPROPERTIES 3
CHARSET_REGISTRY "JISX0208.1983"
FONT_ASCENT 3
FONT_DESCENT 1
ENDPROPERTIES
CHARS 3
STARTCHAR a
ENCODING 8481
SWIDTH 1000 0
DWIDTH 4 0
BBX 4 4 0 -1
BITMAP
F0
90
90
F0
ENDCHAR
STARTCHAR b
ENCODING 8482
SWIDTH 1000 0
DWIDTH 4 0
BBX 2 2 1 0
BITMAP
C0
40
ENDCHAR
STARTCHAR c
ENCODING 12321
SWIDTH 1000 0
DWIDTH 4 0
BBX 5 2 -1 2
BITMAP
F8
88
ENDCHAR
ENDFONT
BDF
bdftopcf -o tiny.pcf "$work/tiny.bdf"
gzip -9 -n -c tiny.pcf > tiny.pcf.gz
gzip -9 -n -c "$work/tiny.bdf" > tiny.bdf.gz
/usr/bin/python3 - <<'PY'
# Two glyphs drawn as squares: A and the kanji 日 (U+65E5), 1000 units to the em. The same font
# as WOFF, and a collection of it and a second face whose 日 is smaller.
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTCollection, TTFont

def square(left, bottom, right, top):
    pen = TTGlyphPen(None)
    pen.moveTo((left, bottom)); pen.lineTo((left, top)); pen.lineTo((right, top)); pen.lineTo((right, bottom))
    pen.closePath()
    return pen.glyph()

def build(kanji):
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder([".notdef", "A", "uni65E5"])
    builder.setupCharacterMap({0x41: "A", 0x65E5: "uni65E5"})
    builder.setupGlyf({".notdef": TTGlyphPen(None).glyph(), "A": square(100, 0, 400, 700), "uni65E5": kanji})
    builder.setupHorizontalMetrics({".notdef": (500, 0), "A": (500, 100), "uni65E5": (1000, 100)})
    builder.setupHorizontalHeader(ascent=880, descent=-120)
    builder.setupNameTable({"familyName": "KestrowTiny", "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=880, sTypoDescender=-120, usWinAscent=880, usWinDescent=120)
    builder.setupPost()
    return builder.font

build(square(100, -100, 900, 800)).save("tiny.ttf")
woff = TTFont("tiny.ttf")
woff.flavor = "woff"
woff.save("tiny.woff")
build(square(300, 100, 700, 500)).save("tiny_face1.ttf")
collection = TTCollection()
collection.fonts = [TTFont("tiny.ttf"), TTFont("tiny_face1.ttf")]
collection.save("tiny.ttc")
PY
# The TrueType font gzipped, its time stamp's first byte 02: the fuzz target's sign for the
# outline options (--size 8).
gzip -9 -n -c tiny.ttf | /usr/bin/python3 -c 'import sys; b = bytearray(sys.stdin.buffer.read()); b[4] = 2; sys.stdout.buffer.write(b)' > tiny.ttf.gz
ls -l tiny.pcf tiny.pcf.gz tiny.bdf.gz tiny.ttf tiny.ttf.gz tiny.woff tiny.ttc tiny_face1.ttf
