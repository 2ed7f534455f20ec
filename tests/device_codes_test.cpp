// The codes a display library looks characters up by, against glibc's iconv (CP932).
#include "codes/device_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font_oracle.h"

namespace {

// What iconv says a device looks the character up by: ASCII as itself; a single byte A1..DF
// (half-width katakana) from the single-byte file; two bytes from the double-byte file. The
// single bytes CP932 gives a few other characters (U+00A5 YEN SIGN as 5C) stand for ASCII in
// a device's single-byte file, so those characters have no code of their own.
DeviceCode codeByIconv(char32_t c) {
  const std::string bytes = cp932BytesFromIconv(static_cast<long>(c));
  if (bytes.size() == 2)
    return {CodeWidth::DoubleByte, static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1])};
  if (bytes.size() != 1) return {};
  const int byte = static_cast<unsigned char>(bytes[0]);
  if (static_cast<char32_t>(byte) == c && c < 0x80) return {CodeWidth::SingleByte, byte};
  if (byte >= 0xA1 && byte <= 0xDF) return {CodeWidth::SingleByte, byte};
  return {};
}

TEST(DeviceCodes, EveryCodePointAsIconvGivesIt) {
  int single = 0, twoByte = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const DeviceCode expected = codeByIconv(c);
    const DeviceCode code = deviceCodeOf(c);
    if (!(code == expected)) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << ": " << code.code << ", iconv " << expected.code;
      continue;
    }
    single += code.width == CodeWidth::SingleByte;
    twoByte += code.width == CodeWidth::DoubleByte;
  }
  // ASCII and the 63 half-width katakana; the two-byte codes are the converter's table's.
  EXPECT_EQ(single, 128 + 63);
  EXPECT_EQ(twoByte, 9213);
}

// Each single-byte code stands for the character that iconv decodes it to (A1..DF half-width
// katakana, both ends included) and is that character's code again; the rest of 80..FF are
// no CP932 character's single byte and stand for their own code points.
TEST(DeviceCodes, ASingleByteCodeIsItsCharacters) {
  for (std::int32_t code = 0; code <= 0xFF; ++code) {
    const char32_t c = codePointOfSingleByte(code);
    const bool katakana = code >= 0xA1 && code <= 0xDF;
    if (code < 0x80 || katakana) {
      EXPECT_EQ(cp932BytesFromIconv(static_cast<long>(c)), std::string(1, static_cast<char>(code))) << code;
      EXPECT_EQ(deviceCodeOf(c), (DeviceCode{CodeWidth::SingleByte, code})) << code;
    } else {
      EXPECT_EQ(c, static_cast<char32_t>(code)) << code;
    }
  }
}

// A text read whole or in pieces split anywhere, a character across two included, gives the
// same characters and codes; a bad byte is named at its offset from the text's start.
TEST(DeviceCodes, ATextInPiecesReadsAsTheWholeText) {
  // "Aｶ字\n": A, ｶ (B6), 字 (8E9A), a line end.
  const std::string text = "A\xEF\xBD\xB6\xE5\xAD\x97\n";
  const std::vector<CodedCharacter> expected = {{U'A', {CodeWidth::SingleByte, 0x41}},
                                                {0xFF76, {CodeWidth::SingleByte, 0xB6}},
                                                {0x5B57, {CodeWidth::DoubleByte, 0x8E9A}},
                                                {U'\n', {CodeWidth::SingleByte, 0x0A}}};
  std::vector<CodedCharacter> whole;
  std::size_t fault = 99;
  ASSERT_TRUE(deviceCodesOf(text, whole, fault));
  EXPECT_EQ(whole, expected);
  for (std::size_t split = 0; split <= text.size(); ++split) {
    DeviceCodeReader reader;
    std::vector<CodedCharacter> characters;
    EXPECT_TRUE(reader.read(text.substr(0, split), characters));
    EXPECT_TRUE(reader.read(text.substr(split), characters));
    EXPECT_TRUE(reader.finish());
    EXPECT_EQ(characters, expected) << split;
  }

  struct Bad {
    std::string text;
    std::size_t offset;
    std::uint8_t byte;
  };
  const Bad bads[] = {{"ab\xE3\x81X", 2, 0xE3}, {"\xC3\xA9\xFF", 2, 0xFF}, {"ab\xE3\x81", 2, 0xE3}};
  for (const Bad& bad : bads) {
    EXPECT_FALSE(deviceCodesOf(bad.text, whole, fault));
    EXPECT_EQ(fault, bad.offset);
    for (std::size_t split = 0; split <= bad.text.size(); ++split) {
      DeviceCodeReader reader;
      std::vector<CodedCharacter> characters;
      const bool read = reader.read(bad.text.substr(0, split), characters) &&
                        reader.read(bad.text.substr(split), characters) && reader.finish();
      EXPECT_FALSE(read) << split;
      EXPECT_EQ(reader.faultOffset(), bad.offset) << split;
      EXPECT_EQ(reader.faultByte(), bad.byte) << split;
    }
  }
}

// Coded in Unicode, a character's code is its code point: below U+0100 from the single-byte file
// (ASCII and Latin-1, not half-width katakana), up to U+FFFE from the double-byte file, none
// above; U+FFFF, a noncharacter whose 0xFFFF is a device program's "no glyph", has none either;
// a text reads the same in that coding.
TEST(DeviceCodes, UnicodeCodingGivesTheCodePoint) {
  const std::vector<CodedCharacter> expected = {
      {U'\n', {CodeWidth::SingleByte, 0x0A}},     {U'A', {CodeWidth::SingleByte, 0x41}},
      {0xFF, {CodeWidth::SingleByte, 0xFF}},      {0x100, {CodeWidth::DoubleByte, 0x100}},
      {0x3B1, {CodeWidth::DoubleByte, 0x3B1}},    {0xFF76, {CodeWidth::DoubleByte, 0xFF76}},
      {0xFFFE, {CodeWidth::DoubleByte, 0xFFFE}},  {0xFFFF, {}},
      {0x10000, {}},
      {0x20B9F, {}}};
  std::string text;
  for (const CodedCharacter& c : expected) {
    EXPECT_EQ(deviceCodeOf(c.character, DeviceCoding::Unicode), c.code) << static_cast<unsigned>(c.character);
    appendUtf8(text, c.character);
  }
  std::vector<CodedCharacter> characters;
  std::size_t fault = 0;
  ASSERT_TRUE(deviceCodesOf(text, characters, fault, DeviceCoding::Unicode));
  EXPECT_EQ(characters, expected);
}

}  // namespace
