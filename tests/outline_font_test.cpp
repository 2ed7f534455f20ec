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

#include "app/run.h"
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

TEST(OutlineFonts, IpaGothicIsFreeTypesRenderingPlacedByTheBaselineRule) {
  if (!haveFile(IPAG)) GTEST_SKIP() << "needs Debian's fonts-ipafont-gothic";
  for (const int size : {12, 16, 24}) expectRenderedByTheRule(IPAG, size);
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
