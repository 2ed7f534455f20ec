// The baseline rule: the most glyphs inside the cell, then nearest the ascent, then the lower; and
// the glyphs it is measured over, against glibc's iconv.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/baseline.h"
#include "font_oracle.h"

namespace {

TEST(Baseline, ChoosesWhereMostGlyphsFitThenNearestTheAscentThenTheLower) {
  const struct {
    std::vector<InkRows> glyphs;
    std::int32_t height;
    double ascent;
    std::int32_t baseline;
  } cases[] = {
      // One glyph of rows 13..-2 in 16 rows: only B = 14 holds it (rows 0..15 of the cell).
      {{{13, -2}}, 16, 10.0, 14},
      // Two glyphs that cannot both fit: the one of rows 15..0 wants B = 16, two of rows 11..-4
      // want B = 12: two win.
      {{{15, 0}, {11, -4}, {11, -4}}, 16, 16.0, 12},
      // A small glyph fits at B = 1..16: the ascent decides.
      {{{0, 0}}, 16, 12.4, 12},
      {{{0, 0}}, 16, 12.6, 13},
      // Equally near: the lower.
      {{{0, 0}}, 16, 12.5, 12},
      // No glyph at all: nearest the ascent, within 0..height.
      {{}, 8, 20.0, 8},
      {{}, 8, -3.0, 0},
      // Ink taller than the cell fits nowhere and counts nowhere.
      {{{20, -20}, {3, 3}}, 8, 0.0, 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(chooseBaseline(c.glyphs, c.height, c.ascent), c.baseline) << c.height << " " << c.ascent;
}

// Every code point with a two-byte CP932 code as iconv gives it, in code point order, then the
// single-byte file's: ASCII's printable characters and the half-width katakana (A1..DF).
TEST(Baseline, IsMeasuredOverEveryCodePointEitherShiftJisFileCouldHold) {
  std::vector<char32_t> doubleBytes, singleBytes;
  for (long point = 0; point <= 0xFFFF; ++point) {
    const std::string bytes = cp932BytesFromIconv(point);
    if (bytes.size() == 2) doubleBytes.push_back(static_cast<char32_t>(point));
    const bool katakana =
        bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) >= 0xA1 && static_cast<unsigned char>(bytes[0]) <= 0xDF;
    if ((point >= 0x20 && point <= 0x7E) || katakana) singleBytes.push_back(static_cast<char32_t>(point));
  }
  ASSERT_EQ(singleBytes.size(), 95u + 63u);
  EXPECT_EQ(shiftJisCodePoints(false), doubleBytes);
  EXPECT_EQ(shiftJisCodePoints(true), singleBytes);
  std::vector<char32_t> both = doubleBytes;
  both.insert(both.end(), singleBytes.begin(), singleBytes.end());
  EXPECT_EQ(baselineCandidates(), both);
}

}  // namespace
