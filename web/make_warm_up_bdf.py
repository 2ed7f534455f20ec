#!/usr/bin/python3
"""Makes the worker's wide warm-up font: a gzipped BDF font of 16 glyphs of 255x255 pixels
(JIS-coded), every row exactly its 64 hex digits, which the worker reads a few times so that a
first large BDF font is read by optimized code (see WIDE_BDF_ROUNDS in web/kestrow-worker.js).
Its rows follow a pattern, so that it adds little to kestrow.wasm, which carries it in
/warm-up/ (web/build.sh builds it; never committed).

Usage: make_warm_up_bdf.py OUT.bdf.gz
"""
import gzip
import sys

SIZE = 255
ROW_BYTES = (SIZE + 7) // 8
GLYPHS = 16
DESCENT = 31


def font():
    lines = ['STARTFONT 2.1', f'FONTBOUNDINGBOX {SIZE} {SIZE} 0 -{DESCENT}', 'STARTPROPERTIES 2',
             'CHARSET_REGISTRY "JISX0208.1983"', 'CHARSET_ENCODING "0"', 'ENDPROPERTIES', f'CHARS {GLYPHS}']
    for glyph in range(GLYPHS):
        code = 0x3021 + glyph
        lines += [f'STARTCHAR {code:04x}', f'ENCODING {code}', 'SWIDTH 1000 0', f'DWIDTH {SIZE} 0',
                  f'BBX {SIZE} {SIZE} 0 -{DESCENT}', 'BITMAP']
        for y in range(SIZE):
            lines.append(''.join(f'{(glyph * 37 + y * 3 + k * 11) & 0xFF:02X}' for k in range(ROW_BYTES)))
        lines.append('ENDCHAR')
    lines += ['ENDFONT', '']
    return '\n'.join(lines).encode('ascii')


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: make_warm_up_bdf.py OUT.bdf.gz')
    with open(sys.argv[1], 'wb') as out:
        out.write(gzip.compress(font(), mtime=0))


if __name__ == '__main__':
    main()
