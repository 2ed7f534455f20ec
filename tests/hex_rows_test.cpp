// Decoding a BDF glyph's hex rows: a line at a time, and rows straight from the input's buffer,
// each way the processor offers checked against the portable one.
#include "bdf/hex_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

const RowDecoder DECODERS[] = {RowDecoder::Fastest, RowDecoder::Portable};

const char* nameOf(RowDecoder decoder) { return decoder == RowDecoder::Fastest ? "fastest" : "portable"; }

// What a character counts as in a row: its hex value as the C library reads it, or 0 when it is
// no hex digit.
int digitValue(int c) {
  return std::isxdigit(c) != 0 ? static_cast<int>(std::strtol(std::string(1, static_cast<char>(c)).c_str(), nullptr, 16)) : 0;
}

// The text in a buffer of exactly its size, so that reading past it is caught by the sanitizers.
std::vector<char> exactly(const std::string& text) { return std::vector<char>(text.begin(), text.end()); }

std::string_view viewOf(const std::vector<char>& buffer) { return {buffer.data(), buffer.size()}; }

// Every byte value but the line end, as the high and as the low digit, in rows of 32 bytes, the
// widest decoding's: each counts as its hex value, or 0. A row of hex digits is taken whole from a
// buffer; one with any other character is not taken, and leaves its place zero.
TEST(HexRows, EveryCharacterCountsAsItsHexValueOrZero) {
  constexpr std::size_t ROW_BYTES = 32;
  for (int c = 0; c < 256; ++c) {
    if (c == '\n') continue;
    std::string high, low;
    for (std::size_t k = 0; k < ROW_BYTES; ++k) {
      high += {static_cast<char>(c), '7'};
      low += {'7', static_cast<char>(c)};
    }
    const bool hex = std::isxdigit(c) != 0;
    for (const auto& [row, byte] : {std::pair{high, digitValue(c) << 4 | 7}, std::pair{low, 0x70 | digitValue(c)}}) {
      const std::vector<std::uint8_t> expected(ROW_BYTES, static_cast<std::uint8_t>(byte));
      std::vector<std::uint8_t> out(ROW_BYTES, 0xEE);
      decodeHexRow(row, ROW_BYTES, out.data());
      EXPECT_EQ(out, expected) << "character " << c;
      for (const RowDecoder decoder : DECODERS) {
        const std::vector<char> text = exactly(row + "\n");
        std::vector<std::uint8_t> plain(ROW_BYTES, 0);
        const PlainRows taken = decodePlainRows(viewOf(text), ROW_BYTES, 1, plain.data(), decoder);
        EXPECT_EQ(taken.rows, hex ? 1u : 0u) << "character " << c << ", " << nameOf(decoder);
        EXPECT_EQ(plain, hex ? expected : std::vector<std::uint8_t>(ROW_BYTES, 0)) << "character " << c << ", " << nameOf(decoder);
      }
    }
  }
}

// Rows of bytes that all differ, in upper and in lower case hex: each byte lands in its own
// place, whether the row decodes thirty-two, sixteen, eight or single bytes at a time, and each
// row's line end (LF or CR LF) is passed over.
TEST(HexRows, RowsKeepTheirBytesInOrder) {
  for (const std::size_t rowBytes : {1, 7, 8, 16, 17, 31, 32, 64}) {
    for (const char* end : {"\n", "\r\n"}) {
      std::string text;
      std::vector<std::string> lines;
      std::vector<std::uint8_t> expected;
      for (int r = 0; r < 4; ++r) {
        std::string row;
        for (std::size_t k = 0; k < rowBytes; ++k) {
          const auto byte = static_cast<std::uint8_t>(37 * r + 11 * static_cast<int>(k) + 5);
          char digits[3];
          std::snprintf(digits, sizeof digits, r % 2 == 0 ? "%02X" : "%02x", byte);
          row += digits;
          expected.push_back(byte);
        }
        lines.push_back(row);
        text += row + end;
      }
      for (const RowDecoder decoder : DECODERS) {
        const std::vector<char> buffer = exactly(text);
        std::vector<std::uint8_t> out(expected.size(), 0);
        const PlainRows taken = decodePlainRows(viewOf(buffer), rowBytes, 4, out.data(), decoder);
        EXPECT_EQ(taken.rows, 4u) << rowBytes << ", " << nameOf(decoder);
        EXPECT_EQ(taken.characters, text.size()) << rowBytes << ", " << nameOf(decoder);
        EXPECT_EQ(out, expected) << rowBytes << " [" << end << "], " << nameOf(decoder);
      }
      std::vector<std::uint8_t> byLine(expected.size(), 0);
      for (std::size_t r = 0; r < lines.size(); ++r) decodeHexRow(lines[r], rowBytes, byLine.data() + r * rowBytes);
      EXPECT_EQ(byLine, expected) << rowBytes;
    }
  }
}

// Rows are taken from the buffer only while each is its digits and a line end, within the text and
// the room: a row that is anything else, and every row after it, is left to be read a line at a
// time, its place in `out` zero.
TEST(HexRows, PlainRowsStopAtTheFirstRowThatIsNotPlain) {
  struct Case {
    const char* name;
    std::string text;  // rows of 2 bytes
    std::size_t room;
    std::size_t rows;
    std::size_t characters;
  };
  const Case cases[] = {
      {"all plain", "12ab\n34CD\r\n", 4, 2, 11},
      {"room for one", "12ab\n34cd\n", 1, 1, 5},
      {"a non-hex digit", "12ab\n3x4c\n56ef\n", 4, 1, 5},
      {"a digit too many", "12ab\n34cd5\n", 4, 1, 5},
      {"a digit too few", "12ab\n34c\n56ef\n", 4, 1, 5},
      {"a space before the line end", "12ab \n", 4, 0, 0},
      {"a carriage return alone", "12ab\r34cd\n", 4, 0, 0},
      {"a keyword", "12ab\nENDC\n", 4, 1, 5},
      {"no line end at the end of the text", "12ab\n34cd", 4, 1, 5},
      {"a carriage return at the end of the text", "12ab\n34cd\r", 4, 1, 5},
      {"nothing", "", 4, 0, 0},
  };
  const std::vector<std::uint8_t> first = {0x12, 0xAB}, second = {0x34, 0xCD};
  for (const Case& c : cases) {
    for (const RowDecoder decoder : DECODERS) {
      const std::vector<char> buffer = exactly(c.text);
      std::vector<std::uint8_t> out(8, 0);
      const PlainRows taken = decodePlainRows(viewOf(buffer), 2, c.room, out.data(), decoder);
      EXPECT_EQ(taken.rows, c.rows) << c.name << ", " << nameOf(decoder);
      EXPECT_EQ(taken.characters, c.characters) << c.name << ", " << nameOf(decoder);
      std::vector<std::uint8_t> expected(8, 0);
      if (c.rows >= 1) std::copy(first.begin(), first.end(), expected.begin());
      if (c.rows >= 2) std::copy(second.begin(), second.end(), expected.begin() + 2);
      EXPECT_EQ(out, expected) << c.name << ", " << nameOf(decoder);
    }
  }
}

// A line with fewer digits than the row needs: what is missing counts as 0, a lone last digit
// as a high nibble; digits past the row are not looked at.
TEST(HexRows, ALineShortOrLongDecodesTheRowsBytes) {
  struct Case {
    std::string line;
    std::vector<std::uint8_t> expected;  // 3 bytes
  };
  const Case cases[] = {
      {"", {0, 0, 0}},
      {"F", {0xF0, 0, 0}},
      {"a5c", {0xA5, 0xC0, 0}},
      {"1234\r", {0x12, 0x34, 0}},
      {"123456", {0x12, 0x34, 0x56}},
      {"12345678", {0x12, 0x34, 0x56}},
      {"fgz1 -", {0xF0, 0x01, 0}},
  };
  for (const Case& c : cases) {
    const std::vector<char> line = exactly(c.line);
    std::vector<std::uint8_t> out(3, 0xEE);
    decodeHexRow(viewOf(line), 3, out.data());
    EXPECT_EQ(out, c.expected) << c.line;
  }
}

}  // namespace
