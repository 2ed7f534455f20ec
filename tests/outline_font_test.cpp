// Outline fonts from Debian's packages, converted by the built program and checked against
// FreeType's own rendering done here, glibc's iconv for the codes, the fonts' bitmap strikes,
// and the PCF form of the same font.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "job/job.h"
#include "job/report_text.h"
#include "font_oracle.h"
#include "test_support.h"

namespace {

const std::string KESTROW = KESTROW_PATH;
const std::string IPAG = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
const std::string DOTGOTHIC = "/usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf";
const std::string MISAKI = "/usr/share/fonts/truetype/misaki/misaki_gothic.ttf";
const std::string MONA = "/usr/share/fonts/truetype/mona/mona.ttf";
const std::string UNIFONT_OTF = "/usr/share/fonts/opentype/unifont/unifont.otf";
const std::string UNIFONT_PCF = "/usr/share/fonts/X11/misc/unifont.pcf.gz";

// The code points with a two-byte CP932 code, and their codes, as iconv gives them.
const std::map<long, int>& cp932CodePoints() {
  static const std::map<long, int> points = [] {
    std::map<long, int> all;
    for (long c = 0x80; c <= 0xFFFF; ++c)
      if (const int code = cp932FromIconv(c); code >= 0) all[c] = code;
    return all;
  }();
  return points;
}

// The single-byte code points of a companion file and their codes.
std::map<long, int> singleByteCodePoints() {
  std::map<long, int> points;
  for (long c = 0x20; c <= 0x7E; ++c) points[c] = static_cast<int>(c);
  for (long c = 0xFF61; c <= 0xFF9F; ++c) points[c] = static_cast<int>(c - 0xFF61 + 0xA1);
  return points;
}

// One glyph as FreeType draws it here: 1-bit rows, one string of '0'/'1' a row.
struct Drawn {
  int left = 0;
  int top = 0;
  std::vector<std::string> rows;
};

class FreeTypeOracle {
 public:
  FreeTypeOracle(const std::string& path, int size, bool useStrike) {
    FT_Init_FreeType(&library_);
    ok_ = FT_New_Face(library_, path.c_str(), 0, &face_) == 0 && FT_Select_Charmap(face_, FT_ENCODING_UNICODE) == 0 &&
          FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(size)) == 0;
    useStrike_ = useStrike;
  }
  ~FreeTypeOracle() {
    if (face_ != nullptr) FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  bool ok() const { return ok_; }
  double hheaAscent(int size) const {
    return static_cast<double>(size) * face_->ascender / (face_->ascender - face_->descender);
  }
  std::optional<Drawn> draw(long codePoint, bool strikeOnly = false) {
    const FT_UInt index = FT_Get_Char_Index(face_, static_cast<FT_ULong>(codePoint));
    if (index == 0) return std::nullopt;
    if (strikeOnly) {
      if (FT_Load_Glyph(face_, index, FT_LOAD_SBITS_ONLY) != 0) return std::nullopt;
    } else if (!useStrike_ || FT_Load_Glyph(face_, index, FT_LOAD_SBITS_ONLY) != 0) {
      if (FT_Load_Glyph(face_, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0) return std::nullopt;
      if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_MONO) != 0) return std::nullopt;
    }
    const FT_Bitmap& bitmap = face_->glyph->bitmap;
    Drawn drawn{face_->glyph->bitmap_left, face_->glyph->bitmap_top, {}};
    for (unsigned j = 0; j < bitmap.rows; ++j) {
      std::string row;
      for (unsigned i = 0; i < bitmap.width; ++i) {
        const unsigned char byte = bitmap.buffer[static_cast<long>(j) * bitmap.pitch + i / 8];
        const bool ink = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (byte >> (7 - i % 8)) & 1
                                                                  : bitmap.buffer[static_cast<long>(j) * bitmap.pitch + i] >= 128;
        row += ink ? '1' : '0';
      }
      drawn.rows.push_back(row);
    }
    return drawn;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  bool ok_ = false;
  bool useStrike_ = false;
};

// The glyph placed in a cell of width x height with `baseline` rows above the baseline: its
// bytes, and whether ink fell outside.
std::string placed(const Drawn& glyph, int width, int height, int baseline, bool& clipped) {
  const int rowBytes = (width + 7) / 8;
  std::string cell(static_cast<std::size_t>(rowBytes * height), '\0');
  clipped = false;
  for (std::size_t j = 0; j < glyph.rows.size(); ++j)
    for (std::size_t i = 0; i < glyph.rows[j].size(); ++i) {
      if (glyph.rows[j][i] != '1') continue;
      const int x = glyph.left + static_cast<int>(i);
      const int y = baseline - glyph.top + static_cast<int>(j);
      if (x < 0 || x >= width || y < 0 || y >= height) {
        clipped = true;
        continue;
      }
      cell[static_cast<std::size_t>(y * rowBytes + x / 8)] |= static_cast<char>(0x80 >> (x % 8));
    }
  return cell;
}

bool fits(const Drawn& glyph, int height, int baseline) {
  for (std::size_t j = 0; j < glyph.rows.size(); ++j) {
    if (glyph.rows[j].find('1') == std::string::npos) continue;
    const int y = baseline - glyph.top + static_cast<int>(j);
    if (y < 0 || y >= height) return false;
  }
  return true;
}

// The baseline rule, counted directly: the most glyphs of both files fit, then nearest the
// ascent, then the lower.
int baselineByRule(const std::vector<Drawn>& glyphs, int height, double ascent) {
  int best = 0;
  long bestCount = -1;
  for (int b = 0; b <= height; ++b) {
    long count = 0;
    for (const Drawn& glyph : glyphs) count += fits(glyph, height, b);
    if (count > bestCount || (count == bestCount && std::fabs(b - ascent) < std::fabs(best - ascent))) {
      best = b;
      bestCount = count;
    }
  }
  return best;
}

std::vector<std::string> concat(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

std::string codePointName(long c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04lX", c);
  return name;
}

// Converts `font` at `size` both ways (double-byte and single-byte) and checks every glyph of both
// files against FreeType's rendering placed by the rule (or at `givenBaseline`, in a double-byte
// cell `givenWidth` wide), and the clipped lines.
void expectRenderedByTheRule(const std::string& font, int size, std::optional<int> givenWidth = std::nullopt,
                             std::optional<int> givenBaseline = std::nullopt) {
  SCOPED_TRACE(font + " at " + std::to_string(size));
  std::vector<std::string> extra;
  if (givenWidth) extra.insert(extra.end(), {"--width", std::to_string(*givenWidth)});
  if (givenBaseline) extra.insert(extra.end(), {"--baseline", std::to_string(*givenBaseline)});
  FreeTypeOracle oracle(font, size, false);
  ASSERT_TRUE(oracle.ok());
  std::map<long, Drawn> doubles, singles;
  std::vector<Drawn> all;
  for (const auto& [c, code] : cp932CodePoints())
    if (auto drawn = oracle.draw(c)) doubles[c] = *drawn, all.push_back(*drawn);
  for (const auto& [c, code] : singleByteCodePoints())
    if (auto drawn = oracle.draw(c)) singles[c] = *drawn, all.push_back(*drawn);
  const int baseline = givenBaseline.value_or(baselineByRule(all, size, oracle.hheaAscent(size)));
  const int fullWidth = givenWidth.value_or(size);

  TempDir dir;
  std::vector<std::string> argv{KESTROW, "--size", std::to_string(size)};
  argv.insert(argv.end(), extra.begin(), extra.end());
  const ProcessResult full = runProcess(concat(argv, {font, dir.file("full.fnt")}));
  ASSERT_EQ(full.status, EXIT_WRITTEN) << full.out;
  const FontxFile file = parseFontxFile(readFileBytes(dir.file("full.fnt")));
  ASSERT_EQ(file.problem, "");
  ASSERT_EQ(file.width, fullWidth);
  long clipped = 0;
  std::string firstClipped;
  std::map<int, bool> seen;
  std::size_t checked = 0;
  for (const auto& [c, glyph] : doubles) {
    const int code = cp932CodePoints().at(c);
    if (seen[code]) continue;  // the lower code point holds a shared code
    seen[code] = true;
    bool out = false;
    const std::string expected = placed(glyph, fullWidth, size, baseline, out);
    if (out && clipped++ == 0) firstClipped = codePointName(c);
    ASSERT_EQ(file.glyphByCode.count(code), 1u) << codePointName(c);
    EXPECT_EQ(file.glyphByCode.at(code), expected) << codePointName(c);
    ++checked;
  }
  EXPECT_GT(checked, 6000u);
  const std::string clippedLine = "\nclipped " + std::to_string(clipped) + " glyphs whose ink leaves the " +
                                  std::to_string(fullWidth) + "x" + std::to_string(size) + " cell, the first " +
                                  firstClipped + "\n";
  if (clipped > 0)
    EXPECT_NE(full.out.find(clippedLine), std::string::npos) << clippedLine;
  else
    EXPECT_EQ(full.out.find("clipped"), std::string::npos);

  // The single-byte companion: half the width, rounded up (or the width given); 256 glyphs, the
  // code's at its index.
  const ProcessResult half = runProcess(concat(argv, {"--single-byte", font, dir.file("half.fnt")}));
  ASSERT_EQ(half.status, EXIT_WRITTEN) << half.out;
  const std::string bytes = readFileBytes(dir.file("half.fnt"));
  const int width = givenWidth.value_or((size + 1) / 2);
  const std::size_t glyphSize = static_cast<std::size_t>((width + 7) / 8 * size);
  ASSERT_EQ(bytes.size(), 17 + 256 * glyphSize);
  EXPECT_EQ(static_cast<unsigned char>(bytes[14]), width);
  EXPECT_EQ(bytes[16], 0);
  long clippedHalf = 0;
  std::string firstClippedHalf;
  for (const auto& [c, glyph] : singles) {
    bool out = false;
    const std::size_t code = static_cast<std::size_t>(singleByteCodePoints().at(c));
    EXPECT_EQ(bytes.substr(17 + code * glyphSize, glyphSize), placed(glyph, width, size, baseline, out)) << codePointName(c);
    if (out && clippedHalf++ == 0) firstClippedHalf = codePointName(c);
  }
  // Its clipped line names a katakana by its code point, not by its byte.
  if (clippedHalf > 0)
    EXPECT_NE(half.out.find("\nclipped " + std::to_string(clippedHalf) + " glyphs whose ink leaves the " +
                            std::to_string(width) + "x" + std::to_string(size) + " cell, the first " +
                            firstClippedHalf + "\n"),
              std::string::npos)
        << half.out;
  else
    EXPECT_EQ(half.out.find("clipped"), std::string::npos) << half.out;
}

// Python that draws a TrueType font with python3-fonttools: font(path, upem, glyphs), where each
// glyph is a code point and its squares (left, bottom, right, top) in font units.
const std::string DRAW_FONT = R"PY(
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

def font(path, upem, glyphs, ascent=None, descent=None):
    names = {point: "uni%04X" % point for point in glyphs}
    builder = FontBuilder(upem, isTTF=True)
    builder.setupGlyphOrder([".notdef"] + [names[point] for point in sorted(glyphs)])
    builder.setupCharacterMap({point: names[point] for point in glyphs})
    drawn = {".notdef": TTGlyphPen(None).glyph()}
    for point, squares in glyphs.items():
        pen = TTGlyphPen(None)
        for left, bottom, right, top in squares:
            pen.moveTo((left, bottom)); pen.lineTo((left, top)); pen.lineTo((right, top)); pen.lineTo((right, bottom))
            pen.closePath()
        drawn[names[point]] = pen.glyph()
    builder.setupGlyf(drawn)
    # FreeType puts a glyph's left edge at its left side bearing: the squares' own left edge.
    bearings = {names[point]: min((square[0] for square in squares), default=0) for point, squares in glyphs.items()}
    builder.setupHorizontalMetrics({name: (upem, bearings.get(name, 0)) for name in drawn})
    ascent = ascent if ascent is not None else upem * 7 // 8
    descent = descent if descent is not None else ascent - upem
    builder.setupHorizontalHeader(ascent=ascent, descent=descent)
    builder.setupNameTable({"familyName": "KestrowTest", "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=ascent, sTypoDescender=descent, usWinAscent=ascent, usWinDescent=-descent)
    builder.setupPost()
    builder.save(path)
)PY";

// Draws a font in `dir` with DRAW_FONT and the call given.
void drawFont(const TempDir& dir, const std::string& call) { ASSERT_TRUE(runPython(DRAW_FONT + call + "\n", dir.path())); }

// At 16 units to the em and 16 pixels a unit is a pixel: a glyph with a square in the cell and one
// 2000 pixels right of it, or 1500 below, keeps the first as a glyph of that square alone has it,
// and counts as clipped.
TEST(OutlineFonts, AGlyphBoxOfAnySizeKeepsThePixelsInTheCell) {
  if (!haveFontTools()) GTEST_SKIP() << "needs Debian's python3-fonttools";
  TempDir dir;
  drawFont(dir, "font('far.ttf', 16, {0x3042: [(2, 2, 6, 6), (2000, 2, 2004, 6)],"
                " 0x3044: [(2, 2, 6, 6), (2, -1500, 6, -1496)], 0x3046: [(2, 2, 6, 6)]})");
  const ProcessResult result = runProcess(
      {KESTROW, "--size", "16", "--baseline", "12", "--codes", "unicode", dir.file("far.ttf"), dir.file("far.fnt")});
  ASSERT_EQ(result.status, EXIT_WRITTEN) << result.out;
  EXPECT_NE(result.out.find("\nclipped 2 glyphs whose ink leaves the 16x16 cell, the first U+3042\n"), std::string::npos)
      << result.out;
  const FontxFile file = parseFontxFile(readFileBytes(dir.file("far.fnt")));
  ASSERT_EQ(file.glyphByCode.size(), 3u);
  // Rows 12 - 6 = 6 to 9, columns 2 to 5.
  std::string square(32, '\0');
  for (int row = 6; row < 10; ++row) square[static_cast<std::size_t>(2 * row)] = '\x3C';
  EXPECT_EQ(file.glyphByCode.at(0x3046), square);
  EXPECT_EQ(file.glyphByCode.at(0x3042), square);
  EXPECT_EQ(file.glyphByCode.at(0x3044), square);
}

// A glyph 2,000 times the size (a square of 32,000 units, 16 to the em), under 30 code points:
// drawn whole it would take half a gigabyte and most of a minute; drawn where a cell can show it,
// it runs under a 256 MB limit, each glyph all ink and counted as clipped.
TEST(OutlineFonts, AGlyphThousandsOfTimesTheSizeIsDrawnWithinTheCell) {
  if (!haveFontTools()) GTEST_SKIP() << "needs Debian's python3-fonttools";
  TempDir dir;
  drawFont(dir, "font('huge.ttf', 16, {0x3042 + i: [(-16000, -16000, 16000, 16000)] for i in range(30)})");
  ProcessOptions limited;
#ifndef KESTROW_SANITIZED
  limited.memoryLimit = 256ll << 20;  // AddressSanitizer reserves more address space than that
#endif
  const ProcessResult result = runProcess({KESTROW, "--size", "16", dir.file("huge.ttf"), dir.file("huge.fnt")}, limited);
  ASSERT_EQ(result.status, EXIT_WRITTEN) << result.out;
  EXPECT_NE(result.out.find("\nclipped 30 glyphs whose ink leaves the 16x16 cell, the first U+3042\n"), std::string::npos)
      << result.out;
  const FontxFile file = parseFontxFile(readFileBytes(dir.file("huge.fnt")));
  ASSERT_EQ(file.glyphByCode.size(), 30u);
  for (const auto& [code, glyph] : file.glyphByCode) EXPECT_EQ(glyph, std::string(32, '\xff')) << std::hex << code;
}

// A glyph too large to draw whole has no say in the baseline: with its visible square high above
// the baseline (where only a baseline of 15 or 16 would hold it), the small square of another
// glyph lands where it does without it, on the ascent's baseline.
TEST(OutlineFonts, AGlyphTooLargeToDrawWholeDoesNotMoveTheBaseline) {
  if (!haveFontTools()) GTEST_SKIP() << "needs Debian's python3-fonttools";
  TempDir dir;
  drawFont(dir, "font('with.ttf', 16, {0x3042: [(2, 13, 6, 15), (2000, 2, 2004, 6)], 0x3046: [(2, 0, 6, 2)]})\n"
                "font('without.ttf', 16, {0x3046: [(2, 0, 6, 2)]})");
  const auto glyph = [&](const std::string& name) {
    const ProcessResult result =
        runProcess({KESTROW, "--size", "16", "--codes", "unicode", dir.file(name + ".ttf"), dir.file(name + ".fnt")});
    EXPECT_EQ(result.status, EXIT_WRITTEN) << result.out;
    return parseFontxFile(readFileBytes(dir.file(name + ".fnt"))).glyphByCode.at(0x3046);
  };
  EXPECT_EQ(glyph("with"), glyph("without"));
}

// A BDF font of `size` pixels, Unicode-coded, each glyph a cell's box of rows of `byte`, for
// fonttosfnt to gather into a bitmap-only OpenType font.
std::string squareBdf(int size, const std::vector<std::pair<int, int>>& glyphs) {
  const std::string n = std::to_string(size);
  std::string text = "STARTFONT 2.1\nFONT -Kestrow-Test-Medium-R-Normal--" + n + "-" + n + "0-75-75-C-" + n +
                     "0-ISO10646-1\nSIZE " + n + " 75 75\nFONTBOUNDINGBOX " + n + " " + n +
                     " 0 -2\nSTARTPROPERTIES 8\nPIXEL_SIZE " + n + "\nPOINT_SIZE " + n +
                     "0\nRESOLUTION_X 75\nRESOLUTION_Y 75\nFONT_ASCENT " + std::to_string(size - 2) +
                     "\nFONT_DESCENT 2\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS " +
                     std::to_string(glyphs.size()) + "\n";
  for (const auto& [point, byte] : glyphs) {
    text += "STARTCHAR g\nENCODING " + std::to_string(point) + "\nSWIDTH 1000 0\nDWIDTH " + n + " 0\nBBX " + n + " " +
            n + " 0 -2\nBITMAP\n";
    char row[8];
    std::snprintf(row, sizeof row, "%02X%02X\n", byte, byte);
    for (int j = 0; j < size; ++j) text += row;
    text += "ENDCHAR\n";
  }
  return text + "ENDFONT\n";
}

// A bitmap-only font whose 16-pixel strike lacks い and え (its 12-pixel one has them) leaves them
// out of the 16-pixel file and says so, naming the first; the blank ideographic space, which the
// strike has, is kept.
TEST(OutlineFonts, AGlyphABitmapOnlyFontsStrikeLacksIsLeftOutAndCounted) {
#ifndef KESTROW_HAVE_FREETYPE
  GTEST_SKIP() << "kestrow is built without FreeType";
#endif
  if (!haveProgram("fonttosfnt")) GTEST_SKIP() << "needs Debian's xfonts-utils";
  TempDir dir;
  writeFileBytes(dir.file("12.bdf"), squareBdf(12, {{0x3000, 0}, {0x3042, 0x81}, {0x3044, 0x42}, {0x3046, 0x18}, {0x3048, 0x24}}));
  writeFileBytes(dir.file("16.bdf"), squareBdf(16, {{0x3000, 0}, {0x3042, 0x81}, {0x3046, 0x18}}));
  ASSERT_EQ(std::system(("cd '" + dir.path() + "' && fonttosfnt -b -o f.otb 12.bdf 16.bdf").c_str()), 0);
  const auto convert = [&](const std::string& size) {
    const ProcessResult result =
        runProcess({KESTROW, "--size", size, "--codes", "unicode", dir.file("f.otb"), dir.file(size + ".fnt")});
    EXPECT_EQ(result.status, EXIT_WRITTEN) << result.out;
    return std::make_pair(result.out, parseFontxFile(readFileBytes(dir.file(size + ".fnt"))));
  };
  const auto [out16, file16] = convert("16");
  EXPECT_NE(out16.find("\nleft out 2 glyphs: the 16-pixel strike lacks them and the font has no outlines, the first "
                       "U+3044\n"),
            std::string::npos)
      << out16;
  EXPECT_EQ(file16.blocks, (std::vector<std::pair<int, int>>{{0x3000, 0x3000}, {0x3042, 0x3042}, {0x3046, 0x3046}}));
  EXPECT_EQ(file16.glyphByCode.at(0x3000), std::string(32, '\0'));
  EXPECT_EQ(file16.glyphByCode.at(0x3046), std::string(32, '\x18'));
  const auto [out12, file12] = convert("12");
  EXPECT_EQ(out12.find("left out"), std::string::npos) << out12;
  EXPECT_EQ(file12.glyphByCode.count(0x3044), 1u);
  // Nor can --outline draw it.
  const ProcessResult outline = runProcess({KESTROW, "--size", "16", "--outline", "f.otb", "o.fnt"}, {dir.path()});
  EXPECT_EQ(outline.status, EXIT_INPUT_OR_FONT_REFUSED);
  EXPECT_EQ(outline.out, "cannot convert f.otb: it has no outlines to draw (--outline)\n");
}

// A strike of gray levels, 8 bits a pixel at 16 pixels and 2 at 12: a pixel is ink from half
// its levels up, 128 of 256 and 2 of 4. The glyph's one row holds levels 127, 128, 255, 0 and
// 1, 2, 3, 0: its middle two pixels are ink.
TEST(OutlineFonts, AGrayStrikesPixelIsInkFromHalfItsLevels) {
#ifndef KESTROW_HAVE_FREETYPE
  GTEST_SKIP() << "kestrow is built without FreeType";
#endif
  if (!haveProgram("fonttosfnt") || !haveFontTools()) GTEST_SKIP() << "needs Debian's xfonts-utils and python3-fonttools";
  TempDir dir;
  writeFileBytes(dir.file("12.bdf"), squareBdf(12, {{0x3042, 0xFF}}));
  writeFileBytes(dir.file("16.bdf"), squareBdf(16, {{0x3042, 0xFF}}));
  ASSERT_EQ(std::system(("cd '" + dir.path() + "' && fonttosfnt -b -o f.otb 12.bdf 16.bdf").c_str()), 0);
  ASSERT_TRUE(runPython(R"PY(
from fontTools.ttLib import TTFont
font = TTFont("f.otb")
for strike, data in zip(font["EBLC"].strikes, font["EBDT"].strikeData):
    depth = 8 if strike.bitmapSizeTable.ppemY == 16 else 2
    strike.bitmapSizeTable.bitDepth = depth
    glyph = data["uni3042"]
    glyph.metrics.width, glyph.metrics.height, glyph.metrics.BearingX, glyph.metrics.BearingY = 4, 1, 0, 1
    glyph.imageData = bytes([127, 128, 255, 0]) if depth == 8 else bytes([0b01101100])
font.save("gray.otb")
)PY",
                        dir.path()));
  for (const std::string size : {"16", "12"}) {
    const ProcessResult result = runProcess({KESTROW, "--size", size, "--codes", "unicode", "gray.otb", "g.fnt"}, {dir.path()});
    ASSERT_EQ(result.status, EXIT_WRITTEN) << result.out;
    const FontxFile file = parseFontxFile(readFileBytes(dir.file("g.fnt")));
    ASSERT_EQ(file.glyphByCode.count(0x3042), 1u) << size;
    std::string inked;
    for (const char byte : file.glyphByCode.at(0x3042))
      if (byte != 0) inked += byte;
    EXPECT_EQ(inked, "\x60") << size;
  }
}

// Where the glyphs fit at many baselines, the one nearest the ascent is taken, the lower of two
// as near: the ascent is the size's share of the ascender over ascender - descender, 800 of
// 1100 here (not of the 1000 units of the em).
TEST(OutlineFonts, TiesGoToTheBaselineNearestTheAscent) {
#ifndef KESTROW_HAVE_FREETYPE
  GTEST_SKIP() << "kestrow is built without FreeType";
#endif
  if (!haveFontTools()) GTEST_SKIP() << "needs Debian's python3-fonttools";
  TempDir dir;
  drawFont(dir, "font('small.ttf', 1000, {0x3042: [(100, 0, 300, 200)]}, 800, -300)");
  for (const int size : {5, 13, 24, 33, 40}) {
    Settings settings;
    settings.size = size;
    ConversionEvents quiet;
    const ConversionReport report = runConversion(settings, dir.file("small.ttf"), dir.file("s.fnt"), quiet);
    ASSERT_EQ(report.status, EXIT_WRITTEN) << size;
    EXPECT_EQ(report.baseline, static_cast<int>(std::ceil(size * 800.0 / 1100.0 - 0.5))) << size;
  }
}

TEST(OutlineFonts, IpaGothicIsFreeTypesRenderingPlacedByTheBaselineRule) {
  if (!haveFile(IPAG)) GTEST_SKIP() << "needs Debian's fonts-ipafont-gothic";
  for (const int size : {12, 16, 24}) expectRenderedByTheRule(IPAG, size);
}

// A file is read into a buffer of its size; a pipe, a chunk at a time into a growing one: the
// font (6 MB, many chunks) converts the same either way.
TEST(OutlineFonts, AFontFromAPipeConvertsAsFromItsFile) {
  if (!haveFile(IPAG)) GTEST_SKIP() << "needs Debian's fonts-ipafont-gothic";
  TempDir dir;
  const ProcessResult file = runProcess({KESTROW, "--size", "16", IPAG, "file.fnt"}, {dir.path()});
  ASSERT_EQ(file.status, EXIT_WRITTEN) << file.out;
  const ProcessResult piped =
      runProcess({"/bin/sh", "-c", "cat '" + IPAG + "' | '" + KESTROW + "' --size 16 /dev/stdin pipe.fnt"}, {dir.path()});
  EXPECT_EQ(piped.status, EXIT_WRITTEN) << piped.out;
  EXPECT_EQ(replaced(piped.out, "/dev/stdin", IPAG), file.out);
  EXPECT_EQ(readFileBytes(dir.file("pipe.fnt")), readFileBytes(dir.file("file.fnt")));
}

TEST(OutlineFonts, WidthAndBaselineGivenPlaceTheSameRenderingThere) {
  if (!haveFile(IPAG)) GTEST_SKIP() << "needs Debian's fonts-ipafont-gothic";
  expectRenderedByTheRule(IPAG, 16, 20, std::nullopt);
  expectRenderedByTheRule(IPAG, 16, 12, 11);
}

TEST(OutlineFonts, DotGothic16IsFreeTypesRenderingPlacedByTheBaselineRule) {
  if (!haveFile(DOTGOTHIC)) GTEST_SKIP() << "needs Debian's fonts-dotgothic16";
  expectRenderedByTheRule(DOTGOTHIC, 16);
}

// A strike glyph as tall as the cell fills it from its top row: every such glyph of the file
// equals the strike's bitmap, shifted by its left bearing.
void expectStrikeGlyphs(const std::string& font, int size) {
  SCOPED_TRACE(font + " at " + std::to_string(size));
  FreeTypeOracle oracle(font, size, true);
  ASSERT_TRUE(oracle.ok());
  TempDir dir;
  const ProcessResult result = runProcess({KESTROW, "--size", std::to_string(size), font, dir.file("f.fnt")});
  ASSERT_EQ(result.status, EXIT_WRITTEN) << result.out;
  const FontxFile file = parseFontxFile(readFileBytes(dir.file("f.fnt")));
  ASSERT_EQ(file.problem, "");
  std::size_t compared = 0;
  std::map<int, bool> seen;
  for (const auto& [c, code] : cp932CodePoints()) {
    const std::optional<Drawn> strike = oracle.draw(c, true);
    if (!strike || seen[code]) continue;
    seen[code] = true;
    if (static_cast<int>(strike->rows.size()) != size) continue;
    bool out = false;
    EXPECT_EQ(file.glyphByCode.at(code), placed(*strike, size, size, strike->top, out)) << codePointName(c);
    ++compared;
  }
  EXPECT_GT(compared, 6000u);
  EXPECT_EQ(result.out.find("clipped"), std::string::npos);
  // Every glyph came from the strike: no line says that some were drawn from outlines.
  EXPECT_EQ(result.out.find("drew "), std::string::npos) << result.out.substr(result.out.rfind('\r') + 1);
}

TEST(OutlineFonts, MisakiAt8AndMonaAt12To16EqualTheirStrikes) {
  if (!haveFile(MISAKI) || !haveFile(MONA)) GTEST_SKIP() << "needs Debian's fonts-misaki and fonts-mona";
  expectStrikeGlyphs(MISAKI, 8);
  for (const int size : {12, 14, 16}) expectStrikeGlyphs(MONA, size);
  // Mona's 12-pixel strike lacks some single-byte glyphs that its outlines have: the closing line
  // counts the glyphs drawn from outlines instead.
  FreeTypeOracle oracle(MONA, 12, true);
  ASSERT_TRUE(oracle.ok());
  int lacking = 0;
  for (const auto& [c, code] : singleByteCodePoints())
    if (oracle.draw(c) && !oracle.draw(c, true)) ++lacking;
  ASSERT_GT(lacking, 0);
  TempDir dir;
  const ProcessResult half = runProcess({KESTROW, "--size", "12", "--single-byte", MONA, dir.file("h.fnt")});
  EXPECT_EQ(half.status, EXIT_WRITTEN);
  EXPECT_NE(half.out.find("\ndrew " + std::to_string(lacking) + " glyphs from outlines: the 12-pixel strike lacks them\n"),
            std::string::npos)
      << half.out.substr(half.out.rfind('\r') + 1);
}

// Unifont drawn from its OpenType outlines at 16 pixels equals its PCF form, ideograph for ideograph.
TEST(OutlineFonts, UnifontOutlinesEqualItsPcfForEveryIdeographBothHold) {
  if (!haveFile(UNIFONT_OTF) || !haveFile(UNIFONT_PCF)) GTEST_SKIP() << "needs Debian's fonts-unifont and xfonts-unifont";
  TempDir dir;
  ASSERT_EQ(runProcess({KESTROW, "--size", "16", UNIFONT_OTF, dir.file("otf.fnt")}).status, EXIT_WRITTEN);
  ASSERT_EQ(runProcess({KESTROW, UNIFONT_PCF, dir.file("pcf.fnt")}).status, EXIT_WRITTEN);
  const FontxFile outline = parseFontxFile(readFileBytes(dir.file("otf.fnt")));
  const FontxFile bitmap = parseFontxFile(readFileBytes(dir.file("pcf.fnt")));
  std::size_t compared = 0;
  for (const auto& [c, code] : cp932CodePoints()) {
    if (c < 0x4E00 || c > 0x9FFF || !outline.glyphByCode.count(code) || !bitmap.glyphByCode.count(code)) continue;
    EXPECT_EQ(outline.glyphByCode.at(code), bitmap.glyphByCode.at(code)) << codePointName(c);
    ++compared;
  }
  EXPECT_GT(compared, 6000u);
}

TEST(OutlineFonts, ThePairFromIpaGothicAt16IsAPair) {
#ifndef KESTROW_DUMP_PATH
  GTEST_SKIP() << "kestrow-dump is not built (no libpng)";
#else
  if (!haveFile(IPAG)) GTEST_SKIP() << "needs Debian's fonts-ipafont-gothic";
  TempDir dir;
  ASSERT_EQ(runProcess({KESTROW, "--size", "16", IPAG, dir.file("ILGZ16.FNT")}).status, EXIT_WRITTEN);
  ASSERT_EQ(runProcess({KESTROW, "--size", "16", "--single-byte", IPAG, dir.file("ILGH16.FNT")}).status, EXIT_WRITTEN);
  const ProcessResult pair = runProcess({KESTROW_DUMP_PATH, "--pair", dir.file("ILGH16.FNT"), dir.file("ILGZ16.FNT")});
  EXPECT_EQ(pair.status, 0) << pair.out;
  EXPECT_NE(pair.out.find("a pair: single-byte and double-byte, both 16 pixels high"), std::string::npos) << pair.out;
#endif
}

// An OpenType bitmap font (.otb) has strikes and no outlines: without --size it is not called an
// outline font, and the message lists the strikes --size chooses from.
TEST(OutlineFonts, ABitmapOnlyFontWithoutSizeListsItsStrikes) {
  if (!haveProgram("fonttosfnt")) GTEST_SKIP() << "needs fonttosfnt (Debian: xfonts-utils)";
  TempDir dir;
  writeFileBytes(dir.file("b12.bdf"), squareBdf(12, {{0x41, 0x81}}));
  writeFileBytes(dir.file("b16.bdf"), squareBdf(16, {{0x41, 0x81}}));
  ASSERT_EQ(runProcess({"/usr/bin/fonttosfnt", "-o", dir.file("box.otb"), dir.file("b12.bdf"), dir.file("b16.bdf")}).status, 0);
  const ProcessResult result = runProcess({KESTROW, dir.file("box.otb"), dir.file("out.fnt")});
  EXPECT_EQ(result.status, EXIT_USAGE);
  EXPECT_EQ(result.out, "kestrow: " + dir.file("box.otb") +
                            " is a bitmap font with strikes of 12, 16 pixels: --size chooses one\nkestrow <in> <out>\n");
  // Its one glyph, A, is a single-byte file's.
  EXPECT_EQ(runProcess({KESTROW, "--size", "12", "--single-byte", dir.file("box.otb"), dir.file("out.fnt")}).status,
            EXIT_WRITTEN);
}

// A TrueType font drawn by tests/mac_roman_font.py: A and B under its only character map, Mac
// Roman. FreeType gives it a Unicode map, which has no character of a Shift_JIS double-byte file.
const std::string MAC_ROMAN_FONT_SCRIPT = std::string(KESTROW_SOURCE_DIR) + "/tests/mac_roman_font.py";

// A font with none of the characters a file holds is refused, as a bitmap font with no glyph of
// the file's codes is, rather than written as a file without glyphs; its single-byte file, which
// has A and B, is made.
TEST(OutlineFonts, AFontWithNoCharacterOfTheFileIsRefused) {
  if (!haveFontTools()) GTEST_SKIP() << "needs Debian's python3-fonttools";
  TempDir dir;
  ASSERT_EQ(runProcess({"/usr/bin/python3", MAC_ROMAN_FONT_SCRIPT, dir.file("mac.ttf")}).status, 0);
  writeFileBytes(dir.file("out.fnt"), "old");
  const struct {
    std::vector<std::string> options;
    int status;
    std::string end;  // the output's last line
  } cases[] = {
      {{"--size", "16"}, EXIT_INPUT_OR_FONT_REFUSED,
       "cannot convert mac.ttf: its character map has none of the characters of a Shift_JIS double-byte file\n"},
      {{"--size", "16", "--single-byte"}, EXIT_WRITTEN, "single-byte:2\n"},
      {{"--size", "16", "--codes", "unicode"}, EXIT_WRITTEN, "table:1\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{KESTROW};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.insert(argv.end(), {"mac.ttf", "out.fnt"});
    const ProcessResult result = runProcess(argv, {dir.path()});
    EXPECT_EQ(result.status, c.status) << result.out;
    const std::size_t last = result.out.rfind('\n', result.out.size() - 2);
    EXPECT_EQ(result.out.substr(last + 1), c.end) << result.out;
    if (c.status != EXIT_WRITTEN) {
      EXPECT_EQ(readFileBytes(dir.file("out.fnt")), "old");
    }
  }
}

// What the font says of itself goes into the messages: its strikes when --size is missing, its
// count of faces, FreeType's refusal of a cut file. (Options for other kinds of font:
// kestrow_options_test.cpp.)
TEST(OutlineFonts, MisusedOptionsAndBadFontsSayWhyAndTouchNothing) {
  if (!haveFile(IPAG) || !haveFile(MONA)) GTEST_SKIP() << "needs Debian's fonts-ipafont-gothic and fonts-mona";
  TempDir dir;
  const std::string ipag = readFileBytes(IPAG);
  writeFileBytes(dir.file("cut.ttf"), ipag.substr(0, 2000));
  writeFileBytes(dir.file("out.fnt"), "old");
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string out;
  } cases[] = {
      {{MONA}, EXIT_USAGE, "kestrow: " + MONA + " is an outline font: --size gives its pixel size (its bitmap strikes: 12, 14, 16)\nkestrow <in> <out>\n"},
      {{IPAG}, EXIT_USAGE, "kestrow: " + IPAG + " is an outline font: --size gives its pixel size (it has no bitmap strikes)\nkestrow <in> <out>\n"},
      {{"--size", "16", "--face", "1", IPAG}, EXIT_INPUT_OR_FONT_REFUSED, "cannot convert " + IPAG + ": it has 1 face, numbered from 0: there is no face 1\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{KESTROW};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    argv.push_back(dir.file("out.fnt"));
    const ProcessResult result = runProcess(argv);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(readFileBytes(dir.file("out.fnt")), "old");
  }
  const ProcessResult cut = runProcess({KESTROW, "--size", "16", dir.file("cut.ttf"), dir.file("out.fnt")});
  EXPECT_EQ(cut.status, EXIT_INPUT_OR_FONT_REFUSED);
  EXPECT_EQ(cut.out.rfind("cannot convert " + dir.file("cut.ttf") + ": FreeType cannot ", 0), 0u) << cut.out;
  EXPECT_EQ(readFileBytes(dir.file("out.fnt")), "old");
}

}  // namespace
