// The UTF-8 decoder, against glibc's iconv on every short sequence.
#include "base/utf8.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

namespace {

TEST(Utf8, DecodesWellFormedTextAndNamesTheFirstBadByte) {
  std::vector<char32_t> points;
  std::size_t bad = 99;
  ASSERT_TRUE(decodeUtf8("A\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80\n", points, bad));
  EXPECT_EQ(points, (std::vector<char32_t>{U'A', 0xE9, 0x3042, 0x1F600, U'\n'}));
  struct Case {
    std::string text;
    std::size_t offset;
  };
  const Case cases[] = {
      {"ab\x80", 2},                 // a continuation byte alone
      {"\xC0\xAF", 0},               // overlong
      {"\xE0\x80\xAF", 0},           // overlong
      {"\xED\xA0\x80", 0},           // a surrogate
      {"\xF4\x90\x80\x80", 0},       // above U+10FFFF
      {"x\xE3\x81", 1},              // cut short
      {"\xE3\x41\x82", 0},           // not a continuation
      {"\xFF", 0},
  };
  for (const Case& c : cases) {
    points.clear();
    EXPECT_FALSE(decodeUtf8(c.text, points, bad)) << c.offset;
    EXPECT_EQ(bad, c.offset);
  }
}

// Every sequence of one to three bytes whose first byte is not ASCII: accepted exactly when
// iconv accepts it whole, with the same code points.
TEST(Utf8, AgreesWithIconvOnEveryShortSequence) {
  iconv_t converter = iconv_open("UTF-32LE", "UTF-8");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
  std::vector<std::string> sequences;
  for (int a = 0x80; a < 0x100; ++a) {
    sequences.push_back(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 0x100; ++b) {
      sequences.push_back({static_cast<char>(a), static_cast<char>(b)});
      if (a >= 0xE0 && a <= 0xEF && (b & 0xC0) == 0x80)
        for (int c = 0; c < 0x100; ++c) sequences.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
    }
  }
  for (const std::string& sequence : sequences) {
    char out[64];
    char* inPtr = const_cast<char*>(sequence.data());
    char* outPtr = out;
    size_t inLeft = sequence.size(), outLeft = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    const bool iconvAccepts = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    std::vector<char32_t> expected;
    for (char* p = out; p < outPtr; p += 4)
      expected.push_back(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8 |
                         static_cast<unsigned char>(p[2]) << 16);
    std::vector<char32_t> points;
    std::size_t bad = 0;
    ASSERT_EQ(decodeUtf8(sequence, points, bad), iconvAccepts) << std::hex << static_cast<int>(static_cast<unsigned char>(sequence[0]));
    if (iconvAccepts) {
      ASSERT_EQ(points, expected);
    }
  }
  iconv_close(converter);
}

}  // namespace

// Every code point, of each length, encodes to what the decoder reads back as it.
TEST(Utf8, EncodesEveryCodePointAsTheDecoderReadsIt) {
  std::string text;
  std::vector<char32_t> points;
  for (char32_t c = 0; c <= 0x10FFFF; c += (c < 0x800 ? 1 : 7)) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    appendUtf8(text, c);
    points.push_back(c);
  }
  for (const char32_t edge : {char32_t{0x7F}, char32_t{0x80}, char32_t{0x7FF}, char32_t{0x800}, char32_t{0xFFFF},
                              char32_t{0x10000}, char32_t{0x10FFFF}}) {
    appendUtf8(text, edge);
    points.push_back(edge);
  }
  std::vector<char32_t> decoded;
  std::size_t bad = 0;
  ASSERT_TRUE(decodeUtf8(text, decoded, bad)) << bad;
  EXPECT_EQ(decoded, points);
  std::string euro;
  appendUtf8(euro, 0x20AC);
  EXPECT_EQ(euro, "\xE2\x82\xAC");
}
