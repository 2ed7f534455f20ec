// The BDF reader and its line source, on small fonts written in the tests: what it hands the
// conversion core, and what the core keeps of it. The core's own rules (the character set, codes
// left out, the box check) are tested in conversion_test.cpp.
#include "bdf/bdf_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "bdf/line_source.h"
#include "core/conversion.h"
#include "test_support.h"

namespace {

// Records printed text and flushes in one sequence, so their order shows.
class EventLog : public MessageSink {
 public:
  void print(std::string_view text) override { events.emplace_back(text); }
  void flush() override { events.push_back("flush"); }
  std::vector<std::string> events;
};

struct ReadResult {
  ConvertedFont font;
  std::vector<std::string> events;
};

// The font read into the conversion core, the character set as the font says unless the
// options say otherwise.
ReadResult readFont(std::string_view text, const ConversionOptions& options = {}) {
  EventLog log;
  LineSource lines(text);
  Conversion conversion(options, log);
  readBdfFont(lines, conversion);
  return {conversion.takeFont(), log.events};
}

std::string printedText(const ReadResult& result) {
  std::string text;
  for (const std::string& e : result.events)
    if (e != "flush") text += e;
  return text;
}

// A font header with the given cell, as the files in the field begin.
std::string header(int width, int height) {
  return "STARTFONT 2.1\nFONT -test-fixed-medium-r-normal--16-150-75-75-C-160-jisx0208.1983-0\n"
         "SIZE 16 75 75\nFONTBOUNDINGBOX " + std::to_string(width) + " " + std::to_string(height) +
         " 0 -2\nSTARTPROPERTIES 1\nCHARSET_REGISTRY \"JISX0208.1983\"\nENDPROPERTIES\nCHARS 1\n";
}

// One glyph with the given decimal JIS code, BBX size and row lines.
std::string glyph(int jis, int width, int height, const std::vector<std::string>& rows) {
  std::string text = "STARTCHAR " + std::to_string(jis) + "\nENCODING " + std::to_string(jis) +
                     "\nSWIDTH 1000 0\nDWIDTH 16 0\nBBX " + std::to_string(width) + " " +
                     std::to_string(height) + " 0 -2\nBITMAP\n";
  for (const std::string& row : rows) text += row + "\n";
  return text + "ENDCHAR\n";
}

std::vector<std::string> repeatRow(const std::string& row, int count) {
  return std::vector<std::string>(static_cast<std::size_t>(count), row);
}

TEST(BdfReader, ReadsCellCodesAndRowsAndReportsInOrder) {
  std::vector<std::string> rows = repeatRow("0000", 16);
  rows[0] = "ff00";
  rows[15] = "8001";
  const std::string font = header(16, 16) + glyph(0x2121, 16, 16, rows) +
                           glyph(0x2424, 16, 16, repeatRow("a5A5", 16)) + "ENDFONT\n";
  const ReadResult result = readFont(font);

  EXPECT_EQ(result.events, (std::vector<std::string>{"16x16\n", "8140                \r", "flush",
                                                     "82a2                \r", "flush"}));
  EXPECT_TRUE(result.font.hasCell);
  EXPECT_EQ(result.font.cell.width, 16);
  EXPECT_EQ(result.font.cell.height, 16);
  EXPECT_FALSE(result.font.unfinishedGlyphCode);
  const GlyphList& glyphs = result.font.glyphs;
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(glyphs.code(0), 0x8140);
  std::vector<std::uint8_t> first(32, 0);
  first[0] = 0xFF;
  first[30] = 0x80;
  first[31] = 0x01;
  EXPECT_EQ(bytesOf(glyphs.bitmap(0)), first);
  EXPECT_EQ(glyphs.code(1), 0x82A2);
  EXPECT_EQ(bytesOf(glyphs.bitmap(1)), std::vector<std::uint8_t>(32, 0xA5));
}

TEST(BdfReader, DecodesRowsByTheCellWidth) {
  struct Case {
    const char* name;
    int width;
    std::string row;
    std::vector<std::uint8_t> expected;
  };
  const Case cases[] = {
      {"lower case", 16, "ff00", {0xFF, 0x00}},
      {"upper case", 16, "FF00", {0xFF, 0x00}},
      {"carriage return", 16, "f00f\r", {0xF0, 0x0F}},
      {"extra digits ignored", 16, "12345678", {0x12, 0x34}},
      {"short row pads with zero", 16, "ff", {0xFF, 0x00}},
      {"odd digit count", 16, "F", {0xF0, 0x00}},
      {"non-hex counts zero", 16, "fgz1", {0xF0, 0x01}},
      {"8 pixels, one byte", 8, "a5", {0xA5}},
      {"9 pixels, two bytes", 9, "ff80", {0xFF, 0x80}},
      {"24 pixels, three bytes", 24, "123456", {0x12, 0x34, 0x56}},
  };
  for (const Case& c : cases) {
    const ReadResult result = readFont(header(c.width, 1) + glyph(0x2121, c.width, 1, {c.row}));
    ASSERT_EQ(result.font.glyphs.size(), 1u) << c.name;
    EXPECT_EQ(bytesOf(result.font.glyphs.bitmap(0)), c.expected) << c.name;
  }
}

// What a character counts as in a row: its hex value, or 0 when it is no hex digit.
int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// A line of exactly a row's length that is no row (an ENDCHAR that ends a short glyph, the
// keyword with its carriage return or with spaces after it) ends the glyph: the rows it did not
// give stay blank, whether the row decodes thirty-two, sixteen, eight or single bytes at a time.
TEST(BdfReader, AKeywordLineOfARowsLengthEndsTheGlyphWithItsRestBlank) {
  struct Case {
    int width;
    std::string endLine;  // 2 x the row's bytes long, before its newline
  };
  const Case cases[] = {
      {32, "ENDCHAR\r"},
      {64, "ENDCHAR" + std::string(9, ' ')},
      {128, "ENDCHAR" + std::string(25, ' ')},
      {136, "ENDCHAR" + std::string(27, ' ')},
      {255, "ENDCHAR" + std::string(57, ' ')},
  };
  for (const Case& c : cases) {
    const std::size_t rowBytes = static_cast<std::size_t>(c.width + 7) / 8;
    ASSERT_EQ(c.endLine.size(), 2 * rowBytes) << c.width;
    const std::string row(2 * rowBytes, 'a');
    std::string font = header(c.width, 3) + "STARTCHAR short\nENCODING 8481\nBBX " + std::to_string(c.width) +
                       " 3 0 -2\nBITMAP\n" + row + "\n" + c.endLine + "\n" + glyph(0x2122, c.width, 3, repeatRow(row, 3));
    const ReadResult result = readFont(font);
    ASSERT_EQ(result.font.glyphs.size(), 2u) << c.width;
    std::vector<std::uint8_t> expected(3 * rowBytes, 0);
    std::fill(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(rowBytes), 0xAA);
    EXPECT_EQ(bytesOf(result.font.glyphs.bitmap(0)), expected) << c.width;
    EXPECT_EQ(bytesOf(result.font.glyphs.bitmap(1)), std::vector<std::uint8_t>(3 * rowBytes, 0xAA)) << c.width;
  }
}

// Every byte value but the line end, as every high digit and as every low one (after a 0, so no
// stray high bit hides), in rows that decode single bytes, eight or sixteen at a time, or a mix:
// each counts as its hex value, or 0, whether the row ends in LF or CR LF (read straight from the
// buffer when all its digits are hex) or has more text after its digits (read line by line).
TEST(BdfReader, RowsDecodeTheSameWhateverFollowsTheirDigits) {
  for (int width : {8, 56, 64, 128, 184, 248, 255}) {
    const std::size_t rowBytes = static_cast<std::size_t>(width + 7) / 8;
    std::vector<std::string> rows;
    std::vector<std::uint8_t> expected;
    for (int c = 0; c < 256; ++c) {
      if (c == '\n') continue;
      std::string high, low;
      for (std::size_t k = 0; k < rowBytes; ++k) {
        high += {static_cast<char>(c), '7'};
        low += {'0', static_cast<char>(c)};
      }
      rows.push_back(high);
      rows.push_back(low);
      expected.insert(expected.end(), rowBytes, static_cast<std::uint8_t>(hexValue(c) << 4 | 7));
      expected.insert(expected.end(), rowBytes, static_cast<std::uint8_t>(hexValue(c)));
    }
    for (const char* end : {"\n", "\r\n", " \n", "\r7\n", "\r\r\n"}) {
      std::string font = header(width, 255);
      for (std::size_t g = 0; g < 2; ++g) {
        font += "STARTCHAR g\nENCODING " + std::to_string(0x2121 + g) + "\nBBX " + std::to_string(width) +
                " 255 0 -2\nBITMAP\n";
        for (std::size_t r = 255 * g; r < 255 * (g + 1); ++r) font += rows[r] + end;
        font += "ENDCHAR\n";
      }
      const ReadResult result = readFont(font);
      ASSERT_EQ(result.font.glyphs.size(), 2u) << width;
      const auto glyphBytes = static_cast<std::ptrdiff_t>(255 * rowBytes);
      EXPECT_EQ(bytesOf(result.font.glyphs.bitmap(0)),
                std::vector<std::uint8_t>(expected.begin(), expected.begin() + glyphBytes))
          << width << " [" << end << "]";
      EXPECT_EQ(bytesOf(result.font.glyphs.bitmap(1)),
                std::vector<std::uint8_t>(expected.begin() + glyphBytes, expected.end()))
          << width << " [" << end << "]";
    }
  }
}

// A row at the very end of the input, without its newline, is not read past that end, whatever
// the bytes after it in memory: the glyph it is in stays unfinished.
TEST(BdfReader, ARowThatEndsTheInputIsNotReadPastIt) {
  for (const char* row : {"ff", "ff\r"}) {
    const std::string text = header(8, 2) + "STARTCHAR g\nENCODING 8481\nBBX 8 2 0 -2\nBITMAP\n" + row +
                             "\nENDCHAR\nENDFONT\n";
    const std::size_t cut = text.rfind('\n', text.find("ENDCHAR") - 2) + 1 + std::strlen(row);
    const ReadResult result = readFont(std::string_view(text).substr(0, cut));
    EXPECT_TRUE(result.font.glyphs.empty()) << row;
    EXPECT_EQ(result.font.unfinishedGlyphCode, 0x8140) << row;
  }
}

TEST(BdfReader, CrlfInputReadsTheSameAsLf) {
  std::string font = header(16, 2) + glyph(0x2422, 16, 2, {"1234", "abcd"}) +
                     glyph(0x2424, 15, 2, {"ffff", "0000"});
  std::string crlf;
  for (char c : font) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const ReadResult lf = readFont(font);
  const ReadResult cr = readFont(crlf);
  EXPECT_EQ(cr.events, lf.events);
  ASSERT_EQ(cr.font.glyphs.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(cr.font.glyphs.code(i), lf.font.glyphs.code(i));
    EXPECT_EQ(bytesOf(cr.font.glyphs.bitmap(i)), bytesOf(lf.font.glyphs.bitmap(i)));
  }
}

// A glyph whose box is narrower than the cell is read at the cell's width, its rows whole. (The
// box check's error line: conversion_test.cpp.)
TEST(BdfReader, GlyphWithDifferentBoxIsReadAtTheCellsWidthUnderItsCode) {
  const ReadResult result = readFont(header(16, 2) + glyph(0x2121, 8, 2, {"ffff", "0101"}));
  ASSERT_EQ(result.font.glyphs.size(), 1u);
  EXPECT_EQ(result.font.glyphs.code(0), 0x8140);
  EXPECT_EQ(bytesOf(result.font.glyphs.bitmap(0)), (std::vector<std::uint8_t>{0xFF, 0xFF, 0x01, 0x01}));
}

TEST(BdfReader, SkipsUnrelatedLinesAndKeywordsWithoutTheirSpace) {
  const std::string font =
      "COMMENT FONTBOUNDINGBOX 8 8 0 0\nFONTBOUNDINGBOX\t9 9 0 0\nFONTBOUNDINGBOX 16 1 0 0\n"
      "FONTBOUNDINGBOX 32 32 0 0\n"  // a second one changes nothing
      "STARTCHAR lost\nENCODING\t8481\nBBX 16 1 0 0\nBITMAP\nffff\nENDCHAR\n"
      "STARTCHAR kept\nCOMMENT ENCODING 1\nENCODING 8482\nSWIDTH 1 0\nBBXX 1 1 0 0\nBBX 16 1 0 0\n"
      "ATTRIBUTES 0\nBITMAPS\n0f0f\nENDCHARACTER\nENDFONT\n";
  const ReadResult result = readFont(font);
  EXPECT_EQ(printedText(result), "16x1\n8141                \r");
  EXPECT_EQ(result.font.cell.width, 16);
  EXPECT_EQ(result.font.cell.height, 1);
  ASSERT_EQ(result.font.glyphs.size(), 1u);
  EXPECT_EQ(result.font.glyphs.code(0), 0x8141);
  EXPECT_EQ(bytesOf(result.font.glyphs.bitmap(0)), (std::vector<std::uint8_t>{0x0F, 0x0F}));
}

TEST(BdfReader, InputEndingInsideAGlyphReportsItsCodeButDoesNotKeepIt) {
  for (const char* cut : {"ENCODING 8482\n", "ENCODING 8482\nBBX 16 1 0 0\n",
                                 "ENCODING 8482\nBBX 16 1 0 0\nBITMAP\n0101\n"}) {
    const ReadResult result = readFont(header(16, 1) + glyph(0x2121, 16, 1, {"ffff"}) + cut);
    EXPECT_EQ(result.font.glyphs.size(), 1u) << cut;
    EXPECT_EQ(result.font.unfinishedGlyphCode, 0x8141) << cut;
    EXPECT_EQ(printedText(result), "16x1\n8140                \r8141                \r") << cut;
  }
}

TEST(BdfReader, WithoutFontBoundingBoxReadsNothing) {
  const ReadResult result = readFont(glyph(0x2121, 16, 1, {"ffff"}));
  EXPECT_FALSE(result.font.hasCell);
  EXPECT_TRUE(result.font.glyphs.empty());
  EXPECT_FALSE(result.font.unfinishedGlyphCode);
  EXPECT_TRUE(result.events.empty());
}

TEST(BdfReader, ShortGlyphIsPaddedWithZerosNotThePreviousGlyph) {
  const ReadResult result = readFont(header(16, 4) + glyph(0x2121, 16, 4, repeatRow("ffff", 4)) +
                                     glyph(0x2122, 16, 4, {"0101"}));
  ASSERT_EQ(result.font.glyphs.size(), 2u);
  EXPECT_EQ(bytesOf(result.font.glyphs.bitmap(1)), (std::vector<std::uint8_t>{0x01, 0x01, 0, 0, 0, 0, 0, 0}));
}

TEST(BdfReader, LargeCellsGetTheirWholeGlyph) {
  // 64x64: 8 bytes a row, 512 bytes a glyph.
  std::vector<std::string> rows = repeatRow("0000000000000000", 64);
  rows[63] = "0102030405060708";
  const ReadResult result = readFont(header(64, 64) + glyph(0x2121, 64, 64, rows));
  ASSERT_EQ(result.font.glyphs.size(), 1u);
  std::vector<std::uint8_t> expected(512, 0);
  for (int i = 0; i < 8; ++i) expected[504 + i] = static_cast<std::uint8_t>(i + 1);
  EXPECT_EQ(bytesOf(result.font.glyphs.bitmap(0)), expected);
}

TEST(BdfReader, RowsPastTheCellAreDropped) {
  // 300 rows of a 16-row cell: the first 16 are the glyph, the next glyph is not touched. An
  // 8-pixel cell has rows of one byte, which a bound off by one would let past the glyph.
  for (const bool narrow : {false, true}) {
    const int width = narrow ? 8 : 16;
    std::vector<std::string> rows = repeatRow(narrow ? "ab" : "abcd", 300);
    rows[15] = narrow ? "12" : "1234";
    const ReadResult result = readFont(header(width, 16) + glyph(0x2121, width, 16, rows) + glyph(0x2122, width, 16, {}));
    ASSERT_EQ(result.font.glyphs.size(), 2u);
    std::vector<std::uint8_t> expected;
    for (int i = 0; i < 15; ++i) {
      expected.push_back(0xAB);
      if (!narrow) expected.push_back(0xCD);
    }
    expected.push_back(0x12);
    if (!narrow) expected.push_back(0x34);
    EXPECT_EQ(bytesOf(result.font.glyphs.bitmap(0)), expected) << width;
    EXPECT_EQ(bytesOf(result.font.glyphs.bitmap(1)), std::vector<std::uint8_t>(expected.size(), 0)) << width;
  }
}

TEST(BdfReader, ReadsNumbersLikeStrtolAndSaturates) {
  struct Case {
    std::string fontBoxArguments;
    std::string printed;
  };
  const Case cases[] = {
      {"99999999999 16 0 0", "2147483647x16\n"},
      {"-99999999999 +16 0 0", "-2147483648x16\n"},
      {"  \t7   9", "7x9\n"},
      {"16", "16x0\n"},  // values not given stay 0
      {"x 16 16 0 0", "0x0\n"},
      {"12abc 5", "12x0\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(printedText(readFont("FONTBOUNDINGBOX " + c.fontBoxArguments + "\n")), c.printed)
        << c.fontBoxArguments;
}

TEST(BdfReader, CellThatNoOutputHoldsOnlyCountsItsGlyphs) {
  const ReadResult result = readFont(header(256, 16) + glyph(0x2121, 256, 16, repeatRow(std::string(64, 'f'), 16)) +
                                     glyph(0x2122, 256, 16, {}));
  EXPECT_EQ(result.font.glyphs.size(), 2u);
  EXPECT_FALSE(result.font.glyphs.storing());
  EXPECT_EQ(result.font.inputOrderBlockCount, 1u);
}

TEST(BdfReader, MoreBlocksThanTheOutputHoldsStopsStoringButKeepsCounting) {
  const auto fontOfBlocks = [](int blocks) {
    std::string font = header(8, 1);
    for (int i = 0; i < blocks; ++i) font += glyph(0x2121 + 2 * (i % 40), 8, 1, {"ff"});
    return font;
  };
  const ConvertedFont fits = readFont(fontOfBlocks(255)).font;
  EXPECT_TRUE(fits.glyphs.storing());
  EXPECT_EQ(fits.inputOrderBlockCount, 255u);
  const ConvertedFont refused = readFont(fontOfBlocks(300)).font;
  EXPECT_FALSE(refused.glyphs.storing());
  EXPECT_EQ(refused.glyphs.size(), 300u);
  EXPECT_EQ(refused.inputOrderBlockCount, 300u);
}

// Glyph boundaries, codes outside JIS X 0208, and the facts the run reports at the end. Each
// input follows a header with an 8x1 cell, STARTFONT and CHARS 1.
TEST(BdfReader, LeavesOutGlyphsWithNoCodeAndRecoversGlyphBoundaries) {
  const std::string ok = "BBX 8 1 0 0\nBITMAP\n";
  struct Case {
    const char* name;
    std::string glyphs;
    std::string printed;  // after the cell line
    std::vector<std::pair<std::int32_t, int>> kept;  // code and the glyph's one byte
    std::int64_t skipped = 0;
    std::int32_t firstSkipped = 0;
    std::int64_t inInput = 1;
    bool cutShort = false;
  };
  const std::string progress8140 = "8140                \r", progress8141 = "8141                \r";
  const Case cases[] = {
      {"well formed", "ENCODING 8481\n" + ok + "3c\nENDCHAR\nENDFONT\n", progress8140, {{0x8140, 0x3C}}},
      {"no ENDFONT", "ENCODING 8481\n" + ok + "3c\nENDCHAR\n", progress8140, {{0x8140, 0x3C}}, 0, 0, 1, true},
      {"single-byte value", "ENCODING 65\n" + ok + "ff\nENDCHAR\nENDFONT\n", "", {}, 1, 65},
      {"cell byte 7F", "ENCODING 8575\n" + ok + "ff\nENDCHAR\nENDFONT\n", "", {}, 1, 0x217F},
      {"row byte 7F", "ENCODING 32545\n" + ok + "ff\nENDCHAR\nENDFONT\n", "", {}, 1, 0x7F21},
      {"unencoded", "ENCODING -1\n" + ok + "ff\nENDCHAR\nENCODING 8481\n" + ok + "3c\nENDCHAR\nENDFONT\n",
       progress8140, {{0x8140, 0x3C}}, 1, -1, 2},
      {"above 16 bits", "ENCODING 74017\n" + ok + "ff\nENDCHAR\nENCODING -1\nENDCHAR\nENDFONT\n", "", {}, 2, 0x12121, 2},
      {"left out without ENDCHAR", "ENCODING -1\n" + ok + "ff\nSTARTCHAR b\nENCODING 8481\n" + ok + "3c\nENDCHAR\nENDFONT\n",
       progress8140, {{0x8140, 0x3C}}, 1, -1, 2},
      {"no BBX", "ENCODING 8481\nBITMAP\nff\nSTARTCHAR b\nENCODING 8482\n" + ok + "3c\nENDCHAR\nENDFONT\n",
       progress8140 + "\nerror : 33088\n" + progress8141, {{0x8140, 0}, {0x8141, 0x3C}}, 0, 0, 2},
      {"no BITMAP", "ENCODING 8481\nBBX 8 1 0 0\nff\nENCODING 8482\n" + ok + "3c\nENDCHAR\nENDFONT\n",
       progress8140 + "\nerror : 33088\n" + progress8141, {{0x8140, 0}, {0x8141, 0x3C}}, 0, 0, 2},
      {"no ENDCHAR before the next glyph", "ENCODING 8481\n" + ok + "5a\nSTARTCHAR b\nENCODING 8482\n" + ok + "3c\nENDCHAR\nENDFONT\n",
       progress8140 + "\nerror : 33088\n" + progress8141, {{0x8140, 0x5A}, {0x8141, 0x3C}}, 0, 0, 2},
      {"no ENDCHAR before ENDFONT", "ENCODING 8481\n" + ok + "5a\nENDFONT\n", progress8140 + "\nerror : 33088\n",
       {{0x8140, 0x5A}}},
      {"ENDCHAR before BBX", "ENCODING 8481\nENDCHAR\nENDFONT\n", progress8140 + "\nerror : 33088\n", {{0x8140, 0}}},
      {"box error given once", "ENCODING 8481\nBBX 7 1 0 0\nENCODING 8482\n" + ok + "3c\nENDCHAR\nENDFONT\n",
       progress8140 + "\nerror : 33088\n" + progress8141, {{0x8140, 0}, {0x8141, 0x3C}}, 0, 0, 2},
      {"rows beginning with E and S's neighbours", "ENCODING 8481\nBBX 8 1 0 0\nBITMAP\nE5\nENDCHAR\nENDFONT\n", progress8140,
       {{0x8140, 0xE5}}},
  };
  for (const Case& c : cases) {
    const ReadResult result = readFont(header(8, 1) + c.glyphs);
    EXPECT_EQ(printedText(result), "8x1\n" + c.printed) << c.name;
    const GlyphList& glyphs = result.font.glyphs;
    ASSERT_EQ(glyphs.size(), c.kept.size()) << c.name;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      EXPECT_EQ(glyphs.code(i), c.kept[i].first) << c.name;
      EXPECT_EQ(bytesOf(glyphs.bitmap(i)), std::vector<std::uint8_t>{static_cast<std::uint8_t>(c.kept[i].second)}) << c.name;
    }
    EXPECT_EQ(result.font.skippedNoCode, c.skipped) << c.name;
    EXPECT_EQ(result.font.firstSkippedValue, c.firstSkipped) << c.name;
    EXPECT_EQ(result.font.glyphsInInput, c.inInput) << c.name;
    EXPECT_EQ(result.font.declaredGlyphCount, 1) << c.name;
    EXPECT_EQ(result.font.cutShort, c.cutShort) << c.name;
    EXPECT_FALSE(result.font.unfinishedGlyphCode) << c.name;
  }
}

TEST(BdfReader, BbxMissingNumbersKeepEarlierValues) {
  // The first BBX gives only the width: the height is still 0, so the box differs. The second
  // gives only the width again and keeps the height 1 of the glyph before it.
  const ReadResult result =
      readFont(header(8, 1) + "ENCODING 8481\nBBX 8\nBITMAP\nENDCHAR\n" +
               "ENCODING 8482\nBBX 8 1\nBITMAP\nENDCHAR\nENCODING 8483\nBBX 8\nBITMAP\nENDCHAR\n");
  EXPECT_EQ(printedText(result),
            "8x1\n8140                \r\nerror : 33088\n8141                \r8142                \r");
  EXPECT_EQ(result.font.glyphs.codes().size(), 3u);
}

TEST(BdfReader, LineLongerThanAPieceIsReadAsSeveralLines) {
  // The comment fills exactly one piece; what follows it on the same physical line is a line of
  // its own and starts a glyph.
  const std::string comment = "COMMENT " + std::string(MAX_LINE_PIECE - 8, 'x');
  const ReadResult result =
      readFont(header(8, 3) + comment + "ENCODING 8481\nBBX 8 3 0 0\nBITMAP\n3c" +
               std::string(MAX_LINE_PIECE - 2, '0') + "5a\nENDCHAR\n");
  ASSERT_EQ(result.font.glyphs.size(), 1u);
  EXPECT_EQ(result.font.glyphs.code(0), 0x8140);
  // The long row's second piece, "5a", is the second row.
  EXPECT_EQ(bytesOf(result.font.glyphs.bitmap(0)), (std::vector<std::uint8_t>{0x3C, 0x5A, 0x00}));
}

// Records what the reader reports, a line a call, and keeps each glyph's rows.
class RecordingReceiver : public FontReceiver {
 public:
  explicit RecordingReceiver(std::vector<GlyphPlace::Action> actions = {}, bool placing = false)
      : actions_(std::move(actions)), placing_(placing) {}
  void takeCell(const FontBox& cell) override {
    calls.push_back("cell " + std::to_string(cell.width) + "x" + std::to_string(cell.height));
    glyphSize_ = static_cast<std::size_t>(glyphSize(cell));
  }
  void takeCharsetProperty(CharsetProperty property, std::string_view value) override {
    const char* name = property == CharsetProperty::Registry   ? "CHARSET_REGISTRY"
                       : property == CharsetProperty::Encoding ? "CHARSET_ENCODING"
                                                               : "FONT";
    calls.push_back(std::string(name) + " [" + std::string(value) + "]");
  }
  GlyphPlace beginGlyph(std::int32_t value) override {
    calls.push_back("begin " + std::to_string(value));
    const GlyphPlace::Action action = glyphs.size() < actions_.size() ? actions_[glyphs.size()] : GlyphPlace::Action::Decode;
    glyphs.emplace_back(glyphSize_, 0);
    return {action, glyphs.back()};
  }
  bool takeGlyphBox(const GlyphBox& box) override {
    calls.push_back("box " + std::to_string(box.width) + "x" + std::to_string(box.height) + " at " +
                    std::to_string(box.xOffset) + "," + std::to_string(box.yOffset));
    return placing_;
  }
  void takeGlyphRow(std::int32_t row, std::span<const std::uint8_t> bits) override {
    calls.push_back("row " + std::to_string(row) + " [" + hexOf(bits) + "]");
  }
  void boxDiffers() override { calls.push_back("box differs"); }
  void endGlyph() override { calls.push_back("end"); }
  void fontLine() override {
    if (recordFontLines) calls.push_back("font line");
  }
  void endFont(const FontEnd& end) override {
    calls.push_back(std::string("end font") + (end.insideGlyph ? ", inside a glyph" : "") +
                    (end.cutShort ? ", cut short" : "") +
                    (end.declaredGlyphCount ? ", CHARS " + std::to_string(*end.declaredGlyphCount) : ""));
  }
  std::vector<std::string> calls;
  std::vector<std::vector<std::uint8_t>> glyphs;
  bool recordFontLines = false;

 private:
  static std::string hexOf(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (std::uint8_t byte : bytes) text += "0123456789abcdef"[byte >> 4], text += "0123456789abcdef"[byte & 15];
    return text;
  }
  std::vector<GlyphPlace::Action> actions_;
  bool placing_ = false;
  std::size_t glyphSize_ = 0;
};

std::vector<std::string> callsOf(std::string_view text, RecordingReceiver receiver = RecordingReceiver()) {
  LineSource lines(text);
  readBdfFont(lines, receiver);
  return receiver.calls;
}

// Each STARTFONT, CHARS and ENDFONT line outside the glyphs is told of, before the cell and among
// the glyphs alike (the first CHARS is the one the end gives); a line inside a glyph is a row.
TEST(BdfSource, TellsOfEachLineThatSaysSomethingOfTheWholeFont) {
  RecordingReceiver receiver;
  receiver.recordFontLines = true;
  const std::vector<std::string> calls =
      callsOf("STARTFONT 2.1\nCHARS 2\nFONTBOUNDINGBOX 8 1 0 0\nCHARS 3\nSTARTCHAR a\nENCODING 8481\n"
              "BBX 8 1 0 0\nBITMAP\nff\nENDCHAR\nCHARS 4\nSTARTFONT 2.1\nENDFONT\nCOMMENT\n",
              receiver);
  EXPECT_EQ(calls, (std::vector<std::string>{"font line", "font line", "cell 8x1", "font line", "begin 8481",
                                             "box 8x1 at 0,0", "end", "font line", "font line", "font line",
                                             "end font, CHARS 2"}));
}

// Each glyph's box goes to the receiver, which compares it with the cell; the reader itself says
// only when a part of the glyph is missing (here the BBX line of the third).
TEST(BdfSource, ReportsCellPropertiesGlyphsAndEndInOrder) {
  RecordingReceiver receiver;
  const std::string font = header(8, 2) + glyph(0x2121, 8, 2, {"3c", "5a"}) + glyph(0x2122, 7, 2, {"ff"}) +
                           "STARTCHAR c\nENCODING 8483\nBITMAP\nff\nENDCHAR\n";
  LineSource lines{std::string_view(font)};
  readBdfFont(lines, receiver);
  EXPECT_EQ(receiver.calls,
            (std::vector<std::string>{"FONT [-test-fixed-medium-r-normal--16-150-75-75-C-160-jisx0208.1983-0]",
                                      "cell 8x2", "CHARSET_REGISTRY [JISX0208.1983]", "begin 8481", "box 8x2 at 0,-2",
                                      "end", "begin 8482", "box 7x2 at 0,-2", "end", "begin 8483", "box differs", "end",
                                      "end font, cut short, CHARS 1"}));
  EXPECT_EQ(receiver.glyphs, (std::vector<std::vector<std::uint8_t>>{{0x3C, 0x5A}, {0xFF, 0x00}, {0x00, 0x00}}));
}

// The properties that name the character set go to the receiver as they come, before the first
// glyph, with what surrounds a value taken off; the receiver decides what they add up to.
TEST(BdfSource, TellsThePropertiesThatNameTheCharacterSet) {
  struct Case {
    std::string properties;
    std::string told;
  };
  const Case cases[] = {
      {"CHARSET_REGISTRY \"ISO10646\"\n", "CHARSET_REGISTRY [ISO10646]"},
      {"CHARSET_REGISTRY ASCII\r\n", "CHARSET_REGISTRY [ASCII]"},
      {"CHARSET_REGISTRY \"ASCII\"\r\n", "CHARSET_REGISTRY [ASCII]"},
      {"CHARSET_REGISTRY \t ISO8859 \t\r\n", "CHARSET_REGISTRY [ISO8859]"},
      {"CHARSET_REGISTRY \"ASCII\r\n", "CHARSET_REGISTRY [ASCII]"},
      {"CHARSET_ENCODING \"1\"\n", "CHARSET_ENCODING [1]"},
      {"FONT -x-x-x-x-x-x-8-x-x-x-x-x-ASCII\r\n", "FONT [-x-x-x-x-x-x-8-x-x-x-x-x-ASCII]"},
      {"FONT not-an-xlfd\n", "FONT [not-an-xlfd]"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> calls =
        callsOf("STARTFONT 2.1\n" + c.properties + "FONTBOUNDINGBOX 8 1 0 0\n" + glyph(65, 8, 1, {"3c"}) + "ENDFONT\n");
    ASSERT_GE(calls.size(), 3u) << c.properties;
    EXPECT_EQ(calls[0], c.told) << c.properties;
    EXPECT_EQ(calls[1], "cell 8x1") << c.properties;
  }
  // Between the cell and the first glyph too, and in a font without glyphs; after the first glyph
  // they are no longer the header's.
  EXPECT_EQ(callsOf("FONTBOUNDINGBOX 8 1 0 0\nCHARSET_REGISTRY ASCII\nENDFONT\n"),
            (std::vector<std::string>{"cell 8x1", "CHARSET_REGISTRY [ASCII]", "end font"}));
  EXPECT_EQ(callsOf("FONTBOUNDINGBOX 8 1 0 0\n" + glyph(65, 8, 1, {"3c"}) + "CHARSET_REGISTRY ASCII\nENDFONT\n"),
            (std::vector<std::string>{"cell 8x1", "begin 65", "box 8x1 at 0,-2", "end", "end font"}));
}

TEST(BdfSource, PassesOverALeftOutGlyphAndStopsWhenAsked) {
  const std::string font = header(8, 1) + glyph(0x2121, 8, 1, {"ff"}) + glyph(0x2122, 8, 1, {"ff"}) + "ENDFONT\n";
  EXPECT_EQ(callsOf(font, RecordingReceiver({GlyphPlace::Action::LeaveOut})),
            (std::vector<std::string>{"FONT [-test-fixed-medium-r-normal--16-150-75-75-C-160-jisx0208.1983-0]",
                                      "cell 8x1", "CHARSET_REGISTRY [JISX0208.1983]", "begin 8481", "begin 8482",
                                      "box 8x1 at 0,-2", "end", "end font, CHARS 1"}));
  EXPECT_EQ(callsOf(font, RecordingReceiver({GlyphPlace::Action::Stop})),
            (std::vector<std::string>{"FONT [-test-fixed-medium-r-normal--16-150-75-75-C-160-jisx0208.1983-0]",
                                      "cell 8x1", "CHARSET_REGISTRY [JISX0208.1983]", "begin 8481"}));
}

// A receiver that places a glyph by its box gets each row on its own at the box's width: no more
// bytes than the line holds (the missing digits are 0), a lone last digit as a high nibble, and
// no row past the box's height. Its bitmap in the cell is left to it.
TEST(BdfSource, HandsAPlacedGlyphsRowsOneByOneAtItsBoxWidth) {
  const std::string font = header(8, 1) + glyph(0x2121, 20, 3, {"123456", "7", "abcdef12", "99"}) +
                           glyph(0x2122, 0, 0, {"ff"}) + "ENDFONT\n";
  RecordingReceiver receiver({}, true);
  EXPECT_EQ(callsOf(font, receiver),
            (std::vector<std::string>{"FONT [-test-fixed-medium-r-normal--16-150-75-75-C-160-jisx0208.1983-0]",
                                      "cell 8x1", "CHARSET_REGISTRY [JISX0208.1983]", "begin 8481",
                                      "box 20x3 at 0,-2", "row 0 [123456]", "row 1 [70]", "row 2 [abcdef]", "end",
                                      "begin 8482", "box 0x0 at 0,-2", "end", "end font, CHARS 1"}));
}

// Only a row that begins with E or S is looked at as a keyword; a glyph whose ENDCHAR is missing
// ends at the STARTCHAR of the next, which is no row of it.
TEST(BdfSource, AGlyphEndsAtTheNextStartcharNotTakingItAsARow) {
  RecordingReceiver receiver;
  const std::string font = header(16, 2) + "STARTCHAR a\nENCODING 8481\nBBX 16 2 0 0\nBITMAP\n5a5a\n" +
                           glyph(0x2122, 16, 2, {"0101", "0202"});
  LineSource lines{std::string_view(font)};
  readBdfFont(lines, receiver);
  EXPECT_EQ(receiver.glyphs, (std::vector<std::vector<std::uint8_t>>{{0x5A, 0x5A, 0x00, 0x00}, {0x01, 0x01, 0x02, 0x02}}));
}

std::vector<std::string> allPieces(LineSource& source) {
  std::vector<std::string> pieces;
  std::string_view line;
  while (source.nextLine(line)) pieces.emplace_back(line);
  return pieces;
}

TEST(LineSource, SplitsLinesIntoPiecesOfAtMost65534Characters) {
  const std::string exact(MAX_LINE_PIECE - 1, 'a');  // with its newline, exactly one piece
  const std::string over(MAX_LINE_PIECE, 'b');       // its newline comes in a piece of its own
  const std::string text = exact + "\n" + over + "\n" + "x\n\nlast";
  LineSource source{std::string_view(text)};
  EXPECT_EQ(allPieces(source),
            (std::vector<std::string>{exact + "\n", over, "\n", "x\n", "\n", "last"}));
  LineSource nothing{std::string_view{}};
  EXPECT_TRUE(allPieces(nothing).empty());
}

TEST(LineSource, APipeThatDeliversLinesInBitsGivesWholeLines) {
  // Written a few bytes at a time, so reads end inside lines and the source has to wait for
  // the rest of a line before serving it.
  const std::string text = "STARTFONT 2.1\nFONTBOUNDINGBOX 16 16 0 -2\nENCODING 8481\nno newline at the end";
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::thread writer([&] {
    for (std::size_t at = 0; at < text.size(); at += 3) {
      if (write(ends[1], text.data() + at, std::min<std::size_t>(3, text.size() - at)) < 0) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    close(ends[1]);
  });
  LineSource source(ends[0], "a pipe");
  const std::vector<std::string> pieces = allPieces(source);
  writer.join();
  close(ends[0]);
  EXPECT_EQ(pieces, (std::vector<std::string>{"STARTFONT 2.1\n", "FONTBOUNDINGBOX 16 16 0 -2\n",
                                              "ENCODING 8481\n", "no newline at the end"}));
}

// A line is handed out as soon as it has come, not when the buffer is full or the input ends: the
// progress of a font sent through a pipe shows while it is being sent.
TEST(LineSource, HandsOutWhatAPipeHasSentSoFar) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "first line\n", 11), 11);
  std::promise<void> lineRead;
  std::atomic<bool> closed = false;
  std::thread closer([&, done = lineRead.get_future()] {
    done.wait_for(std::chrono::seconds(3));  // a deadline, so a source that waits cannot hang the test
    closed = true;
    close(ends[1]);
  });
  LineSource source(ends[0], "a pipe");
  std::string_view line;
  const bool got = source.nextLine(line);
  const bool beforeClose = !closed;
  lineRead.set_value();
  closer.join();
  ASSERT_TRUE(got);
  EXPECT_EQ(line, "first line\n");
  EXPECT_TRUE(beforeClose) << "the line came only when the pipe was closed";
  close(ends[0]);
}

// Several megabytes of lines, short and long, so that lines and pieces cross the reads' blocks.
std::string manyLines() {
  std::string text;
  for (int i = 0; text.size() < 5'000'000; ++i)
    text += std::string(static_cast<std::size_t>((i * 7919) % (i % 50 == 0 ? 300000 : 90)), static_cast<char>('a' + i % 26)) + "\n";
  return text + "tail without newline";
}

// From a regular file and from a pipe: the same pieces as from the text, and the progress of
// the reading reported as it goes, up to the whole input.
TEST(LineSource, ReadingADescriptorGivesTheSamePiecesAsTheText) {
  const std::string text = manyLines();
  LineSource fromText{std::string_view(text)};
  const std::vector<std::string> expected = allPieces(fromText);
  TempDir dir;
  writeFileBytes(dir.file("lines.txt"), text);
  for (const bool piped : {false, true}) {
    int fd = -1;
    std::thread writer;
    if (piped) {
      int ends[2];
      ASSERT_EQ(pipe(ends), 0);
      fd = ends[0];
      writer = std::thread([&text, in = ends[1]] {
        for (std::size_t at = 0; at < text.size();) {
          const ssize_t wrote = write(in, text.data() + at, std::min<std::size_t>(100'000, text.size() - at));
          if (wrote <= 0) break;
          at += static_cast<std::size_t>(wrote);
        }
        close(in);
      });
    } else {
      fd = ::open(dir.file("lines.txt").c_str(), O_RDONLY);
      ASSERT_GE(fd, 0);
    }
    std::vector<std::uint64_t> reported;
    {
      // The first bytes read to tell the format, handed over as the converter does.
      char first[16];
      ASSERT_EQ(read(fd, first, sizeof first), 16);
      LineSource fromFile(fd, "lines.txt", std::string_view(first, sizeof first));
      fromFile.reportReads([&](std::uint64_t read) { reported.push_back(read); });
      EXPECT_EQ(allPieces(fromFile), expected) << (piped ? "pipe" : "file");
      EXPECT_TRUE(fromFile.status().isOk());
    }
    if (writer.joinable()) writer.join();
    ::close(fd);
    ASSERT_FALSE(reported.empty());
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(reported.back(), text.size()) << (piped ? "pipe" : "file");
  }
}

// A regular file whose reading fails part way: the process's own memory read through
// /proc/self/mem, lines up to a hole in it, where the read fails with EIO. The lines before the
// failing read are handed out, and the source then says why it stopped.
TEST(LineSource, ReportsAReadErrorPartWayThroughAFile) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Not a whole number of the reads' blocks: a read gets some bytes, the next one the error.
  const std::size_t length = (std::size_t{4} << 20) / page * page + 37 * page;
  const std::size_t hole = 16 * page;
  void* mapped = mmap(nullptr, length + hole, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  char* bytes = static_cast<char*>(mapped);
  ASSERT_EQ(munmap(bytes + length, hole), 0);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = i % 64 == 63 ? '\n' : 'x';
  const int fd = ::open("/proc/self/mem", O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(lseek(fd, static_cast<off_t>(reinterpret_cast<std::uintptr_t>(bytes)), SEEK_SET),
            static_cast<off_t>(reinterpret_cast<std::uintptr_t>(bytes)));
  std::size_t lines = 0;
  Status status = Status::ok();
  {
    LineSource source(fd, "memory");
    std::string_view line;
    while (source.nextLine(line)) {
      EXPECT_EQ(line, std::string(63, 'x') + "\n");
      ++lines;
    }
    status = source.status();
  }
  ::close(fd);
  munmap(bytes, length);
  EXPECT_GT(lines, (std::size_t{3} << 20) / 64);
  EXPECT_LE(lines, length / 64);
  EXPECT_EQ(status.message(), "cannot read memory: Input/output error");
}

TEST(LineSource, ReportsAReadError) {
  TempDir dir;
  const int fd = ::open(dir.path().c_str(), O_RDONLY);  // reading a directory fails with EISDIR
  ASSERT_GE(fd, 0);
  LineSource source(fd, dir.path());
  EXPECT_TRUE(allPieces(source).empty());
  EXPECT_EQ(source.status().message(), "cannot read " + dir.path() + ": Is a directory");
  ::close(fd);
}

}  // namespace
