#!/usr/bin/python3
"""Makes the worker's warm-up font: a small hinted TrueType font drawn here (1,000 glyphs of two
stems, a bar and a round dot, ASCII and kanji), each glyph with a program of its own (points
rounded with the control values, aligned, interpolated, functions called), so that converting it
runs FreeType's TrueType interpreter and rasterizer as a real hinted font does. web/build.sh
builds it into the web build (never committed); kestrow.wasm carries it in /warm-up/.

Usage: make_warm_up_font.py OUT.ttf  (needs Debian's python3-fonttools)
"""
import array
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables import ttProgram

def program(text):
    p = ttProgram.Program()
    p.fromAssembly(text)
    return p

def glyph(seed):
    pen = TTGlyphPen(None)
    left = 80 + seed % 60
    for x0, x1 in ((left, left + 90 + seed % 20), (600 - seed % 50, 700 - seed % 30)):
        pen.moveTo((x0, 0)); pen.lineTo((x0, 760)); pen.lineTo((x1, 760)); pen.lineTo((x1, 0)); pen.closePath()
    pen.moveTo((60, 330 + seed % 40)); pen.lineTo((60, 410 + seed % 40)); pen.lineTo((900, 410 + seed % 40))
    pen.lineTo((900, 330 + seed % 40)); pen.closePath()
    # A round dot, drawn with quadratic curves, as most outlines are.
    cx, cy, r = 480, 600 + seed % 30, 50 + seed % 25
    pen.moveTo((cx + r, cy))
    pen.qCurveTo((cx + r, cy + r), (cx, cy + r))
    pen.qCurveTo((cx - r, cy + r), (cx - r, cy))
    pen.qCurveTo((cx - r, cy - r), (cx, cy - r))
    pen.qCurveTo((cx + r, cy - r), (cx + r, cy))
    pen.closePath()
    # A hairline thinner than a pixel at small sizes: the rasterizer's dropout control keeps it.
    pen.moveTo((830, 100)); pen.lineTo((830, 700)); pen.lineTo((842, 700)); pen.lineTo((842, 100)); pen.closePath()
    g = pen.glyph()
    # Points: 0-3 the first stem, 4-7 the second, 8-11 the bar, 12-19 the dot, 20-23 the hairline.
    # Beside the stems' rounding it places a point against the twilight zone (as the CJK fonts'
    # programs do), moves points unrounded and by pixels, and leaves most of the dot and the
    # stems' corners to IUP's interpolation on both axes. Every instruction must run: FreeType
    # stops a glyph's program at its first error (an undefined function, too few arguments)
    # without a word, and what follows, IUP too, is then never compiled fast.
    g.program = program('''
        SVTCA[0]
        PUSHB[ ] 0 0
        MIAP[1]
        PUSHB[ ] 1 1
        MIRP[11101]
        PUSHB[ ] 2 5 6 3 0
        CALL[ ]
        PUSHB[ ] 8 1 0 1
        CALL[ ]
        PUSHB[ ] 9 10 2 2
        LOOPCALL[ ]
        PUSHB[ ] 0
        SZP0[ ]
        PUSHB[ ] 0 1
        MIAP[0]
        PUSHB[ ] 0
        SRP0[ ]
        PUSHB[ ] 1
        SZP1[ ]
        NPUSHB[ ] 11 2
        MIRP[01101]
        PUSHB[ ] 1
        SZPS[ ]
        PUSHB[ ] 12
        MDAP[0]
        PUSHB[ ] 16
        MDRP[00000]
        PUSHB[ ] 20
        MDRP[00100]
        PUSHB[ ] 22 8
        SHPIX[ ]
        IUP[0]
        SVTCA[1]
        PUSHB[ ] 0 2
        MIAP[1]
        PUSHB[ ] 3 2
        MIRP[11101]
        PUSHB[ ] 0
        SRP0[ ]
        PUSHB[ ] 1 1 0
        CALL[ ]
        PUSHB[ ] 4 2
        CALL[ ]
        PUSHB[ ] 7 3
        MIRP[10100]
        PUSHB[ ] 18
        MDAP[1]
        PUSHB[ ] 12
        MDRP[00100]
        PUSHB[ ] 14 12 18 1
        CALL[ ]
        PUSHB[ ] 20
        MDAP[1]
        PUSHB[ ] 23
        MDRP[00101]
        IUP[1]
    ''')
    return g

def build(path, count):
    names = ['.notdef'] + [f'g{i}' for i in range(count)]
    codes = list(range(0x41, 0x5B)) + list(range(0x4E00, 0x4E00 + count - 26))
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder(names)
    # A few characters beyond the BMP give the font a format 12 map, the one FreeType then reads.
    cmap = {code: names[i + 1] for i, code in enumerate(codes)}
    cmap.update({0x20000 + i: names[i + 27] for i in range(8)})
    builder.setupCharacterMap(cmap)
    builder.setupGlyf({'.notdef': TTGlyphPen(None).glyph(), **{n: glyph(i) for i, n in enumerate(names[1:])}})
    builder.setupHorizontalMetrics({n: (1000 if i > 26 else 500, 60) for i, n in enumerate(names)})
    builder.setupHorizontalHeader(ascent=880, descent=-120)
    # Vertical metrics, which CJK fonts carry and FreeType reads with each glyph.
    builder.setupVerticalHeader(ascent=500, descent=-500)
    builder.setupVerticalMetrics({n: (1000, 120) for n in names})
    builder.setupNameTable({'familyName': 'KestrowWarmUp', 'styleName': 'Regular'})
    builder.setupOS2(sTypoAscender=880, sTypoDescender=-120, usWinAscent=880, usWinDescent=120)
    builder.setupPost()
    font = builder.font
    font['cvt '] = newTable('cvt ')
    font['cvt '].values = array.array('h', [0, 760, 90, 80])
    font['fpgm'] = newTable('fpgm')
    # 0: align a run of points to rp0 (count on the stack); 1: interpolate a point between rp1, rp2;
    # 2: round a point (MDAP) and align the next to it.
    font['fpgm'].program = program('''
        PUSHB[ ] 0
        FDEF[ ]
        SLOOP[ ]
        ALIGNRP[ ]
        ENDF[ ]
        PUSHB[ ] 1
        FDEF[ ]
        SRP1[ ]
        SRP2[ ]
        IP[ ]
        ENDF[ ]
        PUSHB[ ] 2
        FDEF[ ]
        MDAP[1]
        ENDF[ ]
    ''')
    font['prep'] = newTable('prep')
    font['prep'].program = program('''
        PUSHW[ ] 511
        SCANCTRL[ ]
        PUSHB[ ] 1
        SCANTYPE[ ]
        PUSHB[ ] 70
        SCVTCI[ ]
    ''')
    font['maxp'].maxFunctionDefs = 3
    font['maxp'].maxStackElements = 32
    font['maxp'].maxSizeOfInstructions = max(len(g.program.getBytecode()) for g in font['glyf'].glyphs.values()
                                             if hasattr(g, 'program'))
    font['maxp'].maxTwilightPoints = 1
    font['maxp'].maxStorage = 0
    font['maxp'].maxZones = 2
    font.save(path)

build(sys.argv[1], 1000)
