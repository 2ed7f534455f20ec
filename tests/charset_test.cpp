// Character sets: the registry names kestrow converts, and the generated Unicode table against
// glibc's iconv.
#include "codes/charset.h"

#include <gtest/gtest.h>

#include <set>

#include "font_oracle.h"

namespace {

TEST(Charset, RegistriesNameTheirCharacterSet) {
  for (const char* registry : {"ISO10646", "iso10646", "Iso10646", "ISO10646-1", "ISO10646.2003"})
    EXPECT_EQ(charsetOfRegistry(registry), Charset::Unicode) << registry;
  for (const char* registry : {"JISX0201.1976", "jisx0201", "ISO8859", "iso8859-1", "ISO646.1991", "ASCII", "ascii"})
    EXPECT_EQ(charsetOfRegistry(registry), Charset::SingleByte) << registry;
  for (const char* registry : {"", " ", " \t", "JISX0208.1983", "jisx0208.1990", "JISX0208", "JISC6226.1978", "jisc6226"})
    EXPECT_EQ(charsetOfRegistry(registry), Charset::JisX0208) << registry;
  // Other sets: converting their values as JIS X 0208 would put wrong glyphs under real codes.
  for (const char* registry : {"JISX0212.1990", "GB2312.1980", "KSC5601.1987", "KOI8", "ISO1064", "XISO10646", "ASCIIX",
                               "ASC", "JISX020", " JISX0208"})
    EXPECT_EQ(charsetOfRegistry(registry), std::nullopt) << registry;
}

// Every Unicode scalar value, converted by iconv from UTF-32 to CP932: where iconv gives two
// bytes the table gives the same code, and everywhere else no code.
TEST(Charset, UnicodeTableAgreesWithIconvOnEveryCodePoint) {
  int twoByte = 0;
  std::set<std::int32_t> codes;
  for (std::int32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) continue;
    const int fromIconv = cp932FromIconv(codePoint);
    const std::int32_t expected = fromIconv < 0 ? NO_CODE : fromIconv;
    ASSERT_EQ(unicodeToShiftJis(codePoint), expected) << std::hex << "U+" << codePoint;
    if (expected != NO_CODE) {
      ++twoByte;
      codes.insert(expected);
    }
  }
  EXPECT_EQ(twoByte, 9213);
  EXPECT_EQ(codes.size(), 9206u);
  for (std::int32_t outside : {-1, 0x110000, INT32_MAX, INT32_MIN}) EXPECT_EQ(unicodeToShiftJis(outside), NO_CODE);
}

// The code point iconv gives for two Shift_JIS bytes in the codec, or NO_CODE.
std::int32_t codePointFromIconv(const char* codec, std::int32_t code) {
  const long point = codePointOfShiftJis(codec, code);
  return point < 0 ? NO_CODE : static_cast<std::int32_t>(point);
}

// Every cell of the grid, and values around it: its code points are those iconv gives for its
// Shift_JIS bytes in CP932 and in SHIFT_JIS, once each, CP932's first.
TEST(Charset, JisCellsHaveTheCodePointsOfBothCodecs) {
  int cells = 0;
  int twoCodePoints = 0;
  for (std::int32_t jis = 0x2020; jis <= 0x7F7F; ++jis) {
    const JisCodePoints points = jisToUnicode(jis);
    const std::int32_t sjis = jisToShiftJis(jis);
    if (sjis == NO_CODE) {
      ASSERT_EQ(points.first, NO_CODE) << std::hex << jis;
      continue;
    }
    const std::int32_t cp932 = codePointFromIconv("CP932", sjis);
    const std::int32_t shiftJis = codePointFromIconv("SHIFT_JIS", sjis);
    const std::int32_t first = cp932 != NO_CODE ? cp932 : shiftJis;
    const std::int32_t second = shiftJis != first ? shiftJis : NO_CODE;
    ASSERT_EQ(points.first, first) << std::hex << "JIS " << jis;
    ASSERT_EQ(points.second, first == NO_CODE ? NO_CODE : second) << std::hex << "JIS " << jis;
    cells += points.first != NO_CODE;
    twoCodePoints += points.second != NO_CODE;
  }
  EXPECT_EQ(cells, 7336);
  EXPECT_EQ(twoCodePoints, 6);
  const JisCodePoints waveDash = jisToUnicode(0x2141);
  EXPECT_EQ(waveDash.first, 0xFF5E);
  EXPECT_EQ(waveDash.second, 0x301C);
  for (std::int32_t outside : {-1, 0x10000, INT32_MAX, INT32_MIN, 0x2121 + 0x10000}) EXPECT_EQ(jisToUnicode(outside).first, NO_CODE);
}

TEST(Charset, OnlyIso8859Part1IsLatin1) {
  EXPECT_TRUE(isLatin1("ISO8859", "1"));
  EXPECT_TRUE(isLatin1("iso8859", " 1 "));
  EXPECT_TRUE(isLatin1("ISO8859-1", std::nullopt));
  EXPECT_FALSE(isLatin1("ISO8859", "15"));
  EXPECT_FALSE(isLatin1("ISO8859", std::nullopt));
  EXPECT_FALSE(isLatin1("ISO8859-15", std::nullopt));
  EXPECT_FALSE(isLatin1("JISX0201.1976", "0"));
  EXPECT_FALSE(isLatin1("ISO10646", "1"));
}

TEST(Charset, BothSpellingsOfTheCharactersThatDifferGiveOneCode) {
  // WAVE DASH and FULLWIDTH TILDE, and the JIS and Windows spellings of the others.
  EXPECT_EQ(unicodeToShiftJis(0x301C), 0x8160);
  EXPECT_EQ(unicodeToShiftJis(0xFF5E), 0x8160);
  EXPECT_EQ(unicodeToShiftJis(0x3042), 0x82A0);  // あ, the first full-width hiragana that is no small form
  EXPECT_EQ(unicodeToShiftJis(0x41), NO_CODE);   // A: single-byte
  EXPECT_EQ(codeOf(Charset::JisX0208, 0x2422), 0x82A0);
  EXPECT_EQ(codeOf(Charset::Unicode, 0x3042), 0x82A0);
  EXPECT_EQ(codeOf(Charset::SingleByte, 0), 0);
  EXPECT_EQ(codeOf(Charset::SingleByte, 0xFF), 0xFF);
  EXPECT_EQ(codeOf(Charset::SingleByte, 0x100), NO_CODE);
  EXPECT_EQ(codeOf(Charset::SingleByte, -1), NO_CODE);
}

}  // namespace
