#!/usr/bin/python3
"""Fonts the page's tests draw (browser_test.py imports this; smoke.js runs it): TrueType fonts made
with fontTools and a BDF font, each a case where the page once parted from the command line.

Usage: test_fonts.py KIND PATH, KIND one of: bars, slow, wide, cff64, beyond, beyond-broken, blank-bdf
"""
import sys

EM = 1000


def _builder(names, glyphs, characters, name):
    from fontTools.fontBuilder import FontBuilder
    builder = FontBuilder(EM, isTTF=True)
    builder.setupGlyphOrder(names)
    builder.setupCharacterMap(characters)
    builder.setupGlyf(glyphs)
    builder.setupHorizontalMetrics({n: (EM, 0) for n in names})
    builder.setupHorizontalHeader(ascent=880, descent=-120)
    builder.setupNameTable({'familyName': name, 'styleName': 'Regular'})
    builder.setupOS2(sTypoAscender=880, sTypoDescender=-120, usWinAscent=880, usWinDescent=120)
    builder.setupPost()
    return builder


def _bars():
    """50 thin bars, 6 units wide, 20 apart: far thinner than a pixel at 16 pixels."""
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    pen = TTGlyphPen(None)
    for bar in range(50):
        x = bar * 20
        pen.moveTo((x, 0)); pen.lineTo((x, 800)); pen.lineTo((x + 6, 800)); pen.lineTo((x + 6, 0)); pen.closePath()
    return pen.glyph()


def _two_bars(glyphs, shift):
    """A composite of the bars twice, the second 7 units right of the first, both `shift` right."""
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    pen = TTGlyphPen(glyphs)
    for copy in range(2):
        pen.addComponent('bars', (1, 0, 0, 1, (copy * 7 + shift) % 13, 0))
    return pen.glyph()


def make_slow_font(path):
    """A TrueType font whose every glyph is cheap to store and slow to draw: each of 6,000-odd
    kanji is its own composite of a glyph of 50 bars, twice, which at the largest size takes the
    converter minutes. Its 100 contours a glyph fill FreeType's black rasterizer's pool at 16
    pixels: drawn in bands, where drop-out control decides at the bands' edges (the page once drew
    it in one band, 6,355 glyphs otherwise than the command line)."""
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    characters = []
    for lead in [*range(0x88, 0xa0), *range(0xe0, 0xeb)]:
        for trail in [*range(0x40, 0x7f), *range(0x80, 0xfd)]:
            try:
                characters.append(ord(bytes([lead, trail]).decode('cp932')))
            except UnicodeDecodeError:
                pass
    names = ['.notdef', 'bars'] + [f'k{i}' for i in range(len(characters))]
    glyphs = {'.notdef': TTGlyphPen(None).glyph(), 'bars': _bars()}
    for i in range(len(characters)):
        glyphs[f'k{i}'] = _two_bars(glyphs, i)
    _builder(names, glyphs, {c: f'k{i}' for i, c in enumerate(characters)}, 'Slow').save(str(path))


def make_bars_font(path):
    """The slow font's first glyph alone, U+4E00 (1.2 KB): at 16 pixels the command line leaves it
    blank, and the page filled rows 2-5 and 8-12 when its rasterizer's pool held twice as many
    longs as the command line's."""
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    glyphs = {'.notdef': TTGlyphPen(None).glyph(), 'bars': _bars()}
    glyphs['k0'] = _two_bars(glyphs, 0)
    _builder(['.notdef', 'bars', 'k0'], glyphs, {0x4E00: 'k0'}, 'Bars').save(str(path))


def _hinted(builder, glyph_programs):
    """TrueType instructions, so that FreeType hints the font itself (not its auto-hinter): a
    `prep` program turning drop-out control on, and each glyph's own program."""
    from fontTools.ttLib import newTable
    from fontTools.ttLib.tables import ttProgram
    font = builder.font
    prep = newTable('prep')
    prep.program = ttProgram.Program()
    prep.program.fromAssembly(['PUSHW[ ]', '511', 'SCANCTRL[ ]', 'PUSHB[ ]', '4', 'SCANTYPE[ ]'])
    font['prep'] = prep
    longest = len(prep.program.getBytecode())
    for name, assembly in glyph_programs.items():
        glyph = font['glyf'][name]
        glyph.program = ttProgram.Program()
        glyph.program.fromAssembly(assembly)
        longest = max(longest, len(glyph.program.getBytecode()))
    font['maxp'].maxSizeOfInstructions = longest
    font['maxp'].maxStackElements = 16


def make_wide_font(path):
    """Hinted slivers that cross the cell at a slant, each line far wider than a 16-pixel cell
    (160 to 512 pixels at 16): below 24 pixels FreeType's black rasterizer works in 1/4096 pixel, and a
    line's step remainder, precision times its width, once overflowed the page's 32 bits."""
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    shapes = []
    for half in (5000, 9000, 12000, 16000):
        for rise in (7, 50, 300, 900):
            shapes.append([(-half, 0), (half, rise), (half, rise + 40), (-half, 37)])
            shapes.append([(0, -rise), (half, 900), (half + 3, 900), (5, -rise)])
    glyphs = {'.notdef': TTGlyphPen(None).glyph()}
    names = ['.notdef']
    for i, points in enumerate(shapes):
        pen = TTGlyphPen(None)
        pen.moveTo(points[0])
        for point in points[1:]:
            pen.lineTo(point)
        pen.closePath()
        names.append(f'w{i}')
        glyphs[f'w{i}'] = pen.glyph()
    builder = _builder(names, glyphs, {0x4E00 + i: f'w{i}' for i in range(len(shapes))}, 'Wide')
    _hinted(builder, {})
    builder.save(str(path))


def make_cff64_font(path):
    """A CFF font of 64 units per em, as unifont.otf is: U+4E00 and A, boxes. FreeType checks its
    font matrix (1/64) with a scale beyond 32 bits, which the page once could not keep: it counted
    a result beyond 32 bits, and refused the font."""
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.t2CharStringPen import T2CharStringPen
    em = 64
    pen = T2CharStringPen(40, None)
    pen.moveTo((6, 0)); pen.lineTo((6, 44)); pen.lineTo((30, 44)); pen.lineTo((30, 0)); pen.closePath()
    box = pen.getCharString()
    names = ['.notdef', 'box', 'A']
    builder = FontBuilder(em, isTTF=False)
    builder.setupGlyphOrder(names)
    builder.setupCharacterMap({0x4E00: 'box', 0x41: 'A'})
    builder.setupCFF('Cff64', {'FullName': 'Cff64'}, {'.notdef': T2CharStringPen(40, None).getCharString(),
                                                      'box': box, 'A': box}, {})
    builder.setupHorizontalMetrics({n: (40, 0) for n in names})
    builder.setupHorizontalHeader(ascent=56, descent=-8)
    builder.setupNameTable({'familyName': 'Cff64', 'styleName': 'Regular'})
    builder.setupOS2(sTypoAscender=56, sTypoDescender=-8, usWinAscent=56, usWinDescent=8)
    builder.setupPost()
    builder.save(str(path))


def make_beyond_font(path, broken=False):
    """A glyph whose instructions compute a number beyond 32 bits (32767 cubed, over 64) and bring
    it back (divided by 32767, twice) to move a point: 512 pixels on the command line, whose
    FreeType has 64-bit numbers, a few 64ths of a pixel with 32 bits. The page's FreeType counts
    that result and the page offers no file. The glyph is U+00A2's, the first code point of the
    page's first share of glyphs, which the converting worker draws itself ahead of the conversion
    (and must not hand it a glyph so drawn). `broken`: U+00A3 too, a glyph whose instructions move
    a point 2^25 pixels up, which FreeType cannot draw: the conversion is refused after it counted
    that result, and the page says only why it offers no file."""
    from fontTools.pens.ttGlyphPen import TTGlyphPen

    def square():
        pen = TTGlyphPen(None)
        pen.moveTo((100, 0)); pen.lineTo((100, 800)); pen.lineTo((900, 800)); pen.lineTo((900, 0)); pen.closePath()
        return pen.glyph()
    glyphs = {'.notdef': TTGlyphPen(None).glyph(), 'beyond': square(), 'broken': square()}
    names, characters = ['.notdef', 'beyond'], {0x00A2: 'beyond'}
    programs = {'beyond': ['PUSHB[ ]', '0', 'PUSHW[ ]', '32767', '32767', '32767', 'MUL[ ]', 'MUL[ ]',
                           'PUSHW[ ]', '32767', 'DIV[ ]', 'PUSHW[ ]', '32767', 'DIV[ ]', 'SHPIX[ ]']}
    if broken:
        names.append('broken')
        characters[0x00A3] = 'broken'
        programs['broken'] = ['SVTCA[0]', 'PUSHB[ ]', '0', 'PUSHW[ ]', '32767', '32767', 'MUL[ ]', 'PUSHW[ ]', '8192',
                              'MUL[ ]', 'SHPIX[ ]']
    builder = _builder(names, {name: glyphs[name] for name in names}, characters, 'Beyond')
    _hinted(builder, programs)
    builder.save(str(path))


def make_blank_bdf(path):
    """A 32 KB BDF font of 512 empty 255x255 glyphs, one every 128 code points: coded by code
    point its file is larger than kestrow-dump reads (the page once failed naming its own folder)."""
    lines = ['STARTFONT 2.1', 'FONT -test-blank-medium-r-normal--255-255-75-75-c-2550-iso10646-1',
             'SIZE 255 75 75', 'FONTBOUNDINGBOX 255 255 0 0', 'STARTPROPERTIES 2',
             'CHARSET_REGISTRY "ISO10646"', 'CHARSET_ENCODING "1"', 'ENDPROPERTIES', 'CHARS 512']
    for i in range(512):
        lines += [f'STARTCHAR u{i * 128:04X}', f'ENCODING {i * 128}', 'DWIDTH 255 0',
                  'BBX 0 0 0 0', 'BITMAP', 'ENDCHAR']
    lines.append('ENDFONT')
    with open(path, 'w') as out:
        out.write('\n'.join(lines) + '\n')


KINDS = {'bars': make_bars_font, 'slow': make_slow_font, 'wide': make_wide_font, 'cff64': make_cff64_font,
         'beyond': make_beyond_font, 'beyond-broken': lambda path: make_beyond_font(path, broken=True),
         'blank-bdf': make_blank_bdf}

if __name__ == '__main__':
    if len(sys.argv) != 3 or sys.argv[1] not in KINDS:
        sys.exit(__doc__)
    KINDS[sys.argv[1]](sys.argv[2])
