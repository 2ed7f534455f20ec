// The page's 8.3 names and the C array names of their headers.
#include "fontx/short_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShortNames, StemFromTheFontsNameTheHeightAndTheKind) {
  const struct {
    std::string font;
    std::int32_t height;
    ShortNameKind kind;
    std::string stem;
  } cases[] = {
      {"shnmk16.pcf.gz", 16, ShortNameKind::DoubleByte, "SHNMK16Z"},  // the height's digits not twice
      {"ipag.ttf", 16, ShortNameKind::SingleByte, "IPAG16H"},
      {"ipag.ttf", 16, ShortNameKind::TextHeader, "IPAG16T"},
      {"k116.bdf", 16, ShortNameKind::DoubleByte, "K11616Z"},   // 116 is not 16
      {"a016.bdf", 16, ShortNameKind::DoubleByte, "A16Z"},      // leading zeros still give 16
      {"ab16.bdf", 12, ShortNameKind::DoubleByte, "AB1612Z"},      // 16 is not 12: kept
      {"font16.bdf", 12, ShortNameKind::DoubleByte, "FONT112Z"},   // then cut to fit 8
      {"shnm8x16r.pcf.gz", 16, ShortNameKind::SingleByte, "SHNM816H"},  // cut to 5, then 16H
      {"--odd name.pcf.gz", 16, ShortNameKind::DoubleByte, "ODDNA16Z"},  // letters and digits only
      {"jiskan24-2003.bdf", 24, ShortNameKind::DoubleByte, "JISKA24Z"},  // dash removed, 2003 is not 24
      {"grid255.bdf", 255, ShortNameKind::DoubleByte, "GRID255Z"},
      {"abcdefgh.bdf", 100, ShortNameKind::DoubleByte, "ABCD100Z"},
      {"16.bdf", 16, ShortNameKind::DoubleByte, "16Z"},  // nothing left of the name
      {".hidden", 8, ShortNameKind::DoubleByte, "8Z"},   // up to the first dot: nothing
      {"\xE6\x98\x8E\xE6\x9C\x9D.ttf", 16, ShortNameKind::DoubleByte, "16Z"},  // no ASCII letters
      {"0.bdf", 16, ShortNameKind::DoubleByte, "016Z"},  // 0 is not 16
      {"font9x18.bdf", 18, ShortNameKind::DoubleByte, "FONT918Z"},  // 9 a digit like the others
      {"ZAPF.BDF", 16, ShortNameKind::DoubleByte, "ZAPF16Z"},       // capitals, A and Z among them
      {"zap.bdf", 16, ShortNameKind::DoubleByte, "ZAP16Z"},         // z upper-cased too
      {"uni.x.bdf", 8, ShortNameKind::DoubleByte, "UNI8Z"},         // up to the first dot only
      {"font.bdf", 12345678, ShortNameKind::DoubleByte, "12345678Z"},  // no room left for the name
      // All digits, none of them the height: the search for the height's digits stops at the
      // name's start.
      {"1234567890123456.bdf", 8, ShortNameKind::DoubleByte, "1234568Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortNameStem(c.font, c.height, c.kind), c.stem) << c.font << " " << c.height;
}

TEST(ShortNames, ArrayNameIsTheStemInLowerCaseStartingWithALetter) {
  EXPECT_EQ(cArrayNameOfStem("SHNMK16Z"), "shnmk16z");
  EXPECT_EQ(cArrayNameOfStem("IPAG16H"), "ipag16h");
  EXPECT_EQ(cArrayNameOfStem("16Z"), "f16z");
  EXPECT_EQ(cArrayNameOfStem(""), "font");
}

}  // namespace
