// JIS X 0208 to Shift_JIS conversion: worked examples and glibc's iconv as an oracle.
#include "codes/jis_to_sjis.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>

namespace {

TEST(JisToShiftJis, MapsWorkedExamples) {
  struct Case {
    std::int32_t jis;
    std::int32_t shiftJis;
  };
  const Case cases[] = {
      {0x2121, 0x8140}, {0x215F, 0x817E}, {0x2160, 0x8180}, {0x217E, 0x819E},
      {0x2221, 0x819F}, {0x227E, 0x81FC}, {0x2424, 0x82A2}, {0x3021, 0x889F},
      {0x5E7E, 0x9FFC}, {0x5F21, 0xE040}, {0x7E7E, 0xEFFC},
  };
  for (const Case& c : cases)
    EXPECT_EQ(jisToShiftJis(c.jis), c.shiftJis) << std::hex << "JIS " << c.jis;
}

TEST(JisToShiftJis, ValuesOutsideTheGridHaveNoCode) {
  // Either byte outside 21..7E, a single-byte value, a negative value, above 16 bits.
  for (std::int32_t value : {0x2120, 0x217F, 0x2021, 0x7F21, 0x2100, 65, 0, -1, 0x12121, 0x1002121,
                             INT32_MIN, INT32_MAX})
    EXPECT_EQ(jisToShiftJis(value), NO_CODE) << std::hex << value;
  int inGrid = 0;
  for (std::int32_t value = -0x100; value <= 0x10100; ++value)
    if (jisToShiftJis(value) != NO_CODE) ++inGrid;
  EXPECT_EQ(inGrid, 94 * 94);
}

// Every cell of the 94x94 grid that glibc knows, converted by iconv from EUC-JP (JIS bytes with
// the high bit set) to Shift_JIS, must come out the same.
TEST(JisToShiftJis, AgreesWithIconvOnEveryMappedCell) {
  iconv_t converter = iconv_open("SHIFT_JIS", "EUC-JP");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
  int compared = 0;
  for (int row = 0x21; row <= 0x7E; ++row) {
    for (int cell = 0x21; cell <= 0x7E; ++cell) {
      char in[2] = {static_cast<char>(row | 0x80), static_cast<char>(cell | 0x80)};
      unsigned char out[4] = {};
      char* inPtr = in;
      char* outPtr = reinterpret_cast<char*>(out);
      size_t inLeft = 2, outLeft = sizeof out;
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
      if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
        continue;  // a cell that JIS X 0208 leaves empty
      ASSERT_EQ(sizeof out - outLeft, 2u) << std::hex << row << " " << cell;
      EXPECT_EQ(jisToShiftJis(row << 8 | cell), out[0] << 8 | out[1])
          << std::hex << "JIS " << row << " " << cell;
      ++compared;
    }
  }
  iconv_close(converter);
  EXPECT_GT(compared, 6800);  // JIS X 0208 defines 6879 characters
}

}  // namespace
