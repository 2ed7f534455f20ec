# Draws a TrueType font whose only character map is Mac Roman (platform 1, encoding 0), holding
# A and B as boxes: a font FreeType gives a Unicode map of its own, with no character of a
# Shift_JIS double-byte file. Used by the native tests and the worker's Node check.
#   python3 tests/mac_roman_font.py OUT.ttf
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._c_m_a_p import cmap_format_0
names = ['.notdef', 'A', 'B']
builder = FontBuilder(1000, isTTF=True)
builder.setupGlyphOrder(names)
builder.setupCharacterMap({0x41: 'A', 0x42: 'B'})
def box():
    pen = TTGlyphPen(None)
    pen.moveTo((100, 0)); pen.lineTo((100, 700)); pen.lineTo((500, 700)); pen.lineTo((500, 0)); pen.closePath()
    return pen.glyph()
builder.setupGlyf({name: box() for name in names})
builder.setupHorizontalMetrics({name: (600, 100) for name in names})
builder.setupHorizontalHeader(ascent=800, descent=-200)
builder.setupNameTable({'familyName': 'Mac', 'styleName': 'Regular'})
builder.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
builder.setupPost()
mac = cmap_format_0(0)
mac.platformID, mac.platEncID, mac.language = 1, 0, 0
mac.cmap = {0x41: 'A', 0x42: 'B'}
builder.font['cmap'].tables = [mac]
builder.font.save(sys.argv[1])
