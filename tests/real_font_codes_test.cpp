// Real fonts from Debian's packages written in both codings: every glyph of the Shift_JIS file
// stands in the Unicode file under the code point(s) glibc's iconv gives for its code, with the
// same bitmap, and the Unicode file holds the font's other characters too. Files are read back
// with the project's FONTX2 reader; each test is skipped when its font is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "font_oracle.h"
#include "fontx/fontx_reader.h"
#include "test_support.h"

#ifdef KESTROW_HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace {

const std::string KESTROW = KESTROW_PATH;
const std::string MISC = "/usr/share/fonts/X11/misc/";
const std::string SHINONOME = MISC + "shnmk16.pcf.gz";
const std::string UNIFONT = MISC + "unifont.pcf.gz";
const std::string IPA_GOTHIC = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// Converts the font with the options into `path` and reads the file back.
FontxContents convert(const std::vector<std::string>& options, const std::string& font, const std::string& path,
                      std::string* messages = nullptr) {
  std::vector<std::string> argv{KESTROW};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(font);
  argv.push_back(path);
  const ProcessResult result = runProcess(argv);
  EXPECT_EQ(result.status, 0) << font << ": " << result.out.substr(result.out.size() > 300 ? result.out.size() - 300 : 0);
  if (messages != nullptr) *messages = result.out;
  FontxContents contents;
  EXPECT_TRUE(readFontxFile(path, contents).isOk()) << path;
  return contents;
}

std::string bitmapAt(const FontxContents& font, std::int32_t code) {
  const std::uint8_t* bits = glyphBitmap(font, code);
  return bits == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(bits), font.glyphSize);
}

bool blank(const std::string& bitmap) {
  return std::all_of(bitmap.begin(), bitmap.end(), [](char byte) { return byte == 0; });
}

// The code points iconv gives for a Shift_JIS code: CP932's and SHIFT_JIS's, once each.
std::vector<std::int32_t> codePointsOfCode(std::int32_t code) {
  std::vector<std::int32_t> points;
  for (const char* codec : {"CP932", "SHIFT_JIS"}) {
    const long point = codePointOfShiftJis(codec, code);
    if (point >= 0 && std::find(points.begin(), points.end(), point) == points.end())
      points.push_back(static_cast<std::int32_t>(point));
  }
  return points;
}

struct CodesCheck {
  int glyphs = 0;     // glyphs of the Shift_JIS file
  int found = 0;      // of those, found in the Unicode file under a code point iconv gives
  std::set<std::int32_t> codePoints;  // the code points they were found under
};

// Every glyph of the Shift_JIS file against the Unicode file. A JIS X 0208 font's glyph must
// stand under every code point iconv gives for its code; a Unicode font may draw the two
// spellings of a code differently (the Shift_JIS file kept the first), so one of them holds it.
CodesCheck checkAgainstShiftJis(const FontxContents& sjis, const FontxContents& unicode, bool everyCodePoint,
                                const std::string& label) {
  CodesCheck check;
  EXPECT_EQ(unicode.cell.width, sjis.cell.width) << label;
  EXPECT_EQ(unicode.cell.height, sjis.cell.height) << label;
  for (const std::int32_t code : codesInOrder(sjis)) {
    ++check.glyphs;
    const std::string expected = bitmapAt(sjis, code);
    const std::vector<std::int32_t> points = codePointsOfCode(code);
    int matching = 0;
    for (const std::int32_t point : points) {
      if (bitmapAt(unicode, point) != expected) continue;
      ++matching;
      check.codePoints.insert(point);
    }
    const bool found = everyCodePoint ? matching == static_cast<int>(points.size()) && matching > 0 : matching > 0;
    if (found)
      ++check.found;
    else
      ADD_FAILURE() << label << ": Shift_JIS " << std::hex << code << " is not under its code point(s) in the Unicode file";
  }
  return check;
}

// Every code of the Unicode file whose glyph is not blank is one of `codePoints`.
void expectNothingElse(const FontxContents& unicode, const std::set<std::int32_t>& codePoints, const std::string& label) {
  int strangers = 0;
  for (const std::int32_t code : codesInOrder(unicode))
    if (codePoints.count(code) == 0 && !blank(bitmapAt(unicode, code)) && strangers++ < 5)
      ADD_FAILURE() << label << ": U+" << std::hex << code << " holds a glyph the font has not there";
}

TEST(RealFontCodes, ShinonomeEveryCellUnderTheCodePointsOfBothCodecs) {
  if (!haveFile(SHINONOME)) GTEST_SKIP() << "needs xfonts-shinonome (" << SHINONOME << ")";
  TempDir dir;
  std::string messages;
  const FontxContents sjis = convert({}, SHINONOME, dir.file("sjis.fnt"));
  const FontxContents unicode = convert({"--codes", "unicode"}, SHINONOME, dir.file("unicode.fnt"), &messages);
  const CodesCheck check = checkAgainstShiftJis(sjis, unicode, true, "shnmk16");
  EXPECT_EQ(check.glyphs, 6879);
  EXPECT_EQ(check.found, 6879);
  // The six cells whose code point differs between the codecs stand twice.
  EXPECT_EQ(check.codePoints.size(), 6885u);
  expectNothingElse(unicode, check.codePoints, "shnmk16");
  EXPECT_EQ(bitmapAt(unicode, 0x301C), bitmapAt(sjis, 0x8160));
  EXPECT_EQ(bitmapAt(unicode, 0xFF5E), bitmapAt(sjis, 0x8160));
  // Code points scatter what Shift_JIS keeps together: the number docs/manual.md gives.
  EXPECT_NE(messages.find("\nfilled 3867 gaps with 10699 blank glyphs to stay within 255 blocks\n"), std::string::npos)
      << messages.substr(messages.size() - 300);
  EXPECT_EQ(unicode.glyphCount, 17584u);
  EXPECT_EQ(unicode.bytes.size(), 563726u);
  EXPECT_EQ(sjis.bytes.size(), 220498u);
}

// Unifont, whose code points are its own: read back from pcf2bdf's text, every glyph up to
// U+FFFF is in the Unicode file at its ENCODING, row for row, and nothing else is.
TEST(RealFontCodes, UnifontEveryCodePointOfTheFont) {
  if (!haveFile(UNIFONT) || !haveProgram("pcf2bdf"))
    GTEST_SKIP() << "needs xfonts-unifont (" << UNIFONT << ") and pcf2bdf";
  TempDir dir;
  const FontxContents sjis = convert({}, UNIFONT, dir.file("sjis.fnt"));
  const FontxContents unicode = convert({"--codes", "unicode"}, UNIFONT, dir.file("unicode.fnt"));
  const CodesCheck check = checkAgainstShiftJis(sjis, unicode, false, "unifont");
  EXPECT_EQ(check.found, check.glyphs);
  EXPECT_GT(check.glyphs, 7000);

  ASSERT_EQ(std::system(("pcf2bdf -o '" + dir.file("unifont.bdf") + "' '" + UNIFONT + "'").c_str()), 0);
  const BdfFontText bdf = parseBdfText(readFileBytes(dir.file("unifont.bdf")));
  std::set<std::int32_t> encodings;
  int mismatches = 0;
  for (const BdfGlyphText& glyph : bdf.glyphs) {
    if (glyph.encoding < 0 || glyph.encoding > 0xFFFF) continue;
    const auto point = static_cast<std::int32_t>(glyph.encoding);
    encodings.insert(point);
    if (bitmapAt(unicode, point) != cellBytes(glyph, bdf.width, bdf.height) && mismatches++ < 5)
      ADD_FAILURE() << "unifont: U+" << std::hex << point << " is not the font's glyph";
  }
  EXPECT_GT(encodings.size(), 50000u);
  expectNothingElse(unicode, encodings, "unifont");
}

TEST(RealFontCodes, IpaGothicAt16EveryCodePointOfItsMap) {
  if (!haveFile(IPA_GOTHIC)) GTEST_SKIP() << "needs fonts-ipafont-gothic (" << IPA_GOTHIC << ")";
  TempDir dir;
  std::string messages;
  const FontxContents sjis = convert({"--size", "16"}, IPA_GOTHIC, dir.file("sjis.fnt"));
  const FontxContents unicode = convert({"--codes", "unicode", "--size", "16"}, IPA_GOTHIC, dir.file("unicode.fnt"), &messages);
  const CodesCheck check = checkAgainstShiftJis(sjis, unicode, false, "ipag");
  EXPECT_EQ(check.found, check.glyphs);
  EXPECT_GT(check.glyphs, 7000);
  // The single-byte files: ASCII alike in both codings; Latin-1 only coded by code point.
  const FontxContents sjisHalf = convert({"--size", "16", "--single-byte"}, IPA_GOTHIC, dir.file("sjis1.fnt"));
  const FontxContents unicodeHalf =
      convert({"--codes", "unicode", "--size", "16", "--single-byte"}, IPA_GOTHIC, dir.file("unicode1.fnt"));
  for (std::int32_t code = 0x20; code <= 0x7E; ++code)
    EXPECT_EQ(bitmapAt(unicodeHalf, code), bitmapAt(sjisHalf, code)) << std::hex << code;
  EXPECT_FALSE(blank(bitmapAt(unicodeHalf, 0xE9)));  // é
#ifdef KESTROW_HAVE_FREETYPE
  // Every code point of the font's map: up to U+FFFF in the file, above it counted.
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  ASSERT_EQ(FT_New_Face(library, IPA_GOTHIC.c_str(), 0, &face), 0);
  ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
  int inFile = 0, above = 0;
  FT_UInt index = 0;
  for (FT_ULong point = FT_Get_First_Char(face, &index); index != 0; point = FT_Get_Next_Char(face, point, &index)) {
    if (point > 0xFFFF) {
      ++above;
      continue;
    }
    if (glyphBitmap(unicode, static_cast<std::int32_t>(point)) != nullptr) ++inFile;
    else ADD_FAILURE() << "ipag: U+" << std::hex << point << " is not in the file";
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  EXPECT_GT(inFile, 11000);  // 11158 in fonts-ipafont-gothic 00303
  EXPECT_NE(messages.find("\nleft out " + std::to_string(above) + " glyphs above U+FFFF, the first U+"), std::string::npos);
#endif
}

// The single-byte file coded by code point names a clipped glyph by its code point, one the file
// holds below U+0100 (not the JIS X 0201 katakana that the same byte is in Shift_JIS).
TEST(RealFontCodes, IpaGothicSingleByteNamesAClippedGlyphByItsCodePoint) {
  if (!haveFile(IPA_GOTHIC)) GTEST_SKIP() << "needs fonts-ipafont-gothic (" << IPA_GOTHIC << ")";
  TempDir dir;
  std::string messages;
  // A baseline this low clips some of Latin-1's tall glyphs and none of ASCII's.
  const FontxContents half = convert({"--codes", "unicode", "--size", "16", "--single-byte", "--baseline", "14"},
                                     IPA_GOTHIC, dir.file("half.fnt"), &messages);
  const std::string clipped = " cell, the first U+";
  const std::size_t at = messages.find(clipped);
  ASSERT_NE(at, std::string::npos) << messages;
  const long point = std::strtol(messages.c_str() + at + clipped.size(), nullptr, 16);
  EXPECT_GE(point, 0x80) << messages;
  EXPECT_LT(point, 0x100) << messages;
  EXPECT_FALSE(blank(bitmapAt(half, static_cast<std::int32_t>(point)))) << std::hex << point;
}

// Unifont cut to a text of Greek, Cyrillic and CJK: the file holds those characters, each with
// the uncut file's glyph, and nothing else.
TEST(RealFontCodes, UnifontCutToAText) {
  if (!haveFile(UNIFONT)) GTEST_SKIP() << "needs xfonts-unifont (" << UNIFONT << ")";
  TempDir dir;
  const std::string text = "Αλφα βήτα\nЖизнь\n漢字かな\n";
  const std::vector<std::int32_t> characters = {0x391, 0x3BB, 0x3C6, 0x3B1, 0x20,  0x3B2, 0x3AE, 0x3C4,
                                                0x416, 0x438, 0x437, 0x43D, 0x44C, 0x6F22, 0x5B57, 0x304B, 0x306A};
  writeFileBytes(dir.file("text.txt"), text);
  std::string messages;
  const FontxContents whole = convert({"--codes", "unicode"}, UNIFONT, dir.file("whole.fnt"));
  const FontxContents cut = convert({"--codes", "unicode", "--only", dir.file("text.txt")}, UNIFONT, dir.file("cut.fnt"), &messages);
  for (const std::int32_t point : characters) {
    EXPECT_NE(glyphBitmap(cut, point), nullptr) << std::hex << point;
    EXPECT_EQ(bitmapAt(cut, point), bitmapAt(whole, point)) << std::hex << point;
  }
  expectNothingElse(cut, {characters.begin(), characters.end()}, "unifont cut");
  EXPECT_NE(messages.find("\nkept 17 of "), std::string::npos) << messages;
  EXPECT_EQ(messages.find("no glyph for"), std::string::npos) << messages;
}

// Shinonome cut to a text: each character under its own code point, with the uncut file's glyph.
// A cell's other spelling stands only when the text has it too (¢ beside ￠, not 〜 beside ～);
// with both, neither is counted as lacking, nor is DEL, a control character no glyph draws.
TEST(RealFontCodes, ShinonomeCutToAText) {
  if (!haveFile(SHINONOME)) GTEST_SKIP() << "needs xfonts-shinonome (" << SHINONOME << ")";
  TempDir dir;
  writeFileBytes(dir.file("text.txt"), "波～￠¢\x7F\n");
  const std::vector<std::int32_t> characters = {0x6CE2, 0xFF5E, 0xFFE0, 0xA2};
  std::string messages;
  const FontxContents whole = convert({"--codes", "unicode"}, SHINONOME, dir.file("whole.fnt"));
  const FontxContents cut =
      convert({"--codes", "unicode", "--only", dir.file("text.txt")}, SHINONOME, dir.file("cut.fnt"), &messages);
  for (const std::int32_t point : characters) {
    EXPECT_FALSE(blank(bitmapAt(cut, point))) << std::hex << point;
    EXPECT_EQ(bitmapAt(cut, point), bitmapAt(whole, point)) << std::hex << point;
  }
  expectNothingElse(cut, {characters.begin(), characters.end()}, "shnmk16 cut");
  EXPECT_NE(messages.find("\nkept 3 of 6879 glyphs for the characters of "), std::string::npos) << messages;
  EXPECT_EQ(messages.find("no glyph for"), std::string::npos) << messages;
}

}  // namespace
