// The FONTX2 writer: exact bytes, reading them back, and failures as the output reports them.
#include "fontx/fontx_writer.h"
#include "base/file_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "fontx/fontx_reader.h"
#include "test_support.h"

namespace {

// Appends a glyph whose every byte is `seed` plus its index, so misplaced bytes show.
void addPatternGlyph(GlyphList& glyphs, std::int32_t code, int seed) {
  const std::span<std::uint8_t> bitmap = glyphs.pendingBitmap();
  for (std::size_t i = 0; i < bitmap.size(); ++i) bitmap[i] = static_cast<std::uint8_t>(seed + i);
  glyphs.keepPending(code);
}

// Glyphs of `count` consecutive codes from `firstCode`, glyph i with seed i.
GlyphList patternGlyphs(std::int32_t firstCode, int count, std::size_t glyphSize) {
  GlyphList glyphs(glyphSize);
  for (int i = 0; i < count; ++i) addPatternGlyph(glyphs, firstCode + i, i);
  return glyphs;
}

// Every glyph's bytes, one after another.
std::string allBitmaps(const GlyphList& glyphs) {
  std::string bytes;
  for (std::size_t i = 0; i < glyphs.size(); ++i) bytes.append(glyphs.bitmap(i).begin(), glyphs.bitmap(i).end());
  return bytes;
}


// The glyphs in list order under the blocks.
FontLayout listOrder(const BlockTable& blocks, std::size_t glyphCount) {
  FontLayout layout{blocks, std::vector<std::uint32_t>(glyphCount)};
  for (std::size_t i = 0; i < glyphCount; ++i) layout.glyphOrder[i] = static_cast<std::uint32_t>(i);
  return layout;
}

// Writes the file at `path` as the converter does: open, write, commit.
Status writeFontxFile(const std::string& path, const FontxHeader& header, const FontLayout& layout,
                      const GlyphList& glyphs) {
  OutputFile output;
  if (const Status opened = output.open(path); !opened.isOk()) return opened;
  if (const Status written = writeFontx(output, header, layout, glyphs); !written.isOk()) return written;
  return output.commit();
}

FontxHeader headerOf(FontBox cell, FontxCodeKind kind = FontxCodeKind::DoubleByte, std::string name = "CONVERT.") {
  FontxHeader header;
  header.name = std::move(name);
  header.cell = cell;
  header.codeKind = kind;
  return header;
}

std::string writeToString(const FontxHeader& header, const FontLayout& layout, const GlyphList& glyphs) {
  TempDir dir;
  const Status written = writeFontxFile(dir.file("out.fnt"), header, layout, glyphs);
  EXPECT_TRUE(written.isOk()) << written.message();
  EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"out.fnt"});  // no temporary left
  return readFileBytes(dir.file("out.fnt"));
}

TEST(FontxWriter, WritesTwoFullJisRowsByteForByte) {
  BlockTable blocks{{0x8140, 0x817E}, {0x8180, 0x81FC}};
  const GlyphList glyphs = patternGlyphs(0x8140, 188, 32);
  const std::string expected = "FONTX2CONVERT." + byteString({0x10, 0x10, 0x01, 0x02}) +
                               byteString({0x40, 0x81, 0x7E, 0x81, 0x80, 0x81, 0xFC, 0x81}) +
                               allBitmaps(glyphs);
  const std::string file = writeToString(headerOf({16, 16}), listOrder(blocks, glyphs.size()), glyphs);
  EXPECT_EQ(file.size(), 18u + 8u + 188u * 32u);
  EXPECT_EQ(file, expected);
}

TEST(FontxWriter, LargeGlyphsSpanningSeveralStorageBlocksAreWrittenInOrder) {
  // 2100 glyphs of 8160 bytes: 17 MB, more than one block of the list's storage.
  const GlyphList glyphs = patternGlyphs(0x1000, 2100, 8160);
  const std::string file = writeToString(headerOf({255, 255}), listOrder({{0x1000, 0x1000 + 2099}}, glyphs.size()), glyphs);
  EXPECT_EQ(file.size(), 18u + 4u + 2100u * 8160u);
  EXPECT_TRUE(file.substr(22) == allBitmaps(glyphs));
}

TEST(FontxWriter, FontWithoutGlyphsIsTheHeaderAlone) {
  EXPECT_EQ(writeToString(headerOf({12, 10}), {}, GlyphList(20)), "FONTX2CONVERT." + byteString({12, 10, 1, 0}));
}

// Code kind 0: the 17-byte header with its name, then 256 glyphs, the one for code c at index c.
TEST(FontxWriter, SingleByteFileHoldsTheGlyphForCodeCAtIndexC) {
  const GlyphList glyphs = patternGlyphs(0x41, 3, 1);  // glyph i is the byte i
  FontLayout layout{{}, std::vector<std::uint32_t>(256, BLANK_GLYPH)};
  layout.glyphOrder[0x41] = 1;
  layout.glyphOrder[0xFF] = 2;
  std::string expected = "FONTX2HALF    " + byteString({8, 1, 0});
  std::string glyphBytes(256, '\0');
  glyphBytes[0x41] = 1;
  glyphBytes[0xFF] = 2;
  EXPECT_EQ(writeToString(headerOf({8, 1}, FontxCodeKind::SingleByte, "HALF"), layout, glyphs), expected + glyphBytes);
}

TEST(FontxWriter, FillersAreBlankGlyphs) {
  const GlyphList glyphs = patternGlyphs(0x8140, 2, 2);  // glyph i: bytes i, i + 1
  const FontLayout layout{{{0x8140, 0x8143}}, {1, BLANK_GLYPH, BLANK_GLYPH, 0}};
  EXPECT_EQ(writeToString(headerOf({16, 1}), layout, glyphs),
            "FONTX2CONVERT." + byteString({16, 1, 1, 1, 0x40, 0x81, 0x43, 0x81, 1, 2, 0, 0, 0, 0, 0, 1}));
}

TEST(FontxWriter, WhatIsWrittenReadsBackTheSame) {
  struct Case {
    FontBox cell;
    BlockTable blocks;
  };
  const Case cases[] = {
      {{8, 3}, {{0x889F, 0x88A0}}},
      {{9, 3}, {{0, 0}, {0xFFFF, 0xFFFF}}},
      {{16, 3}, {{0x8140, 0x8142}, {0x8140, 0x8140}}},  // a code twice: the first glyph is found
      {{255, 255}, {{0xEFFC, 0xEFFC}}},
  };
  for (const Case& c : cases) {
    std::vector<std::int32_t> codes;
    for (const CodeBlock& block : c.blocks)
      for (std::int32_t code = block.start; code <= block.end; ++code) codes.push_back(code);
    GlyphList glyphs(static_cast<std::size_t>(glyphSize(c.cell)));
    for (std::size_t i = 0; i < codes.size(); ++i) addPatternGlyph(glyphs, codes[i], static_cast<int>(i));

    const std::string file = writeToString(headerOf(c.cell), listOrder(c.blocks, glyphs.size()), glyphs);
    FontxContents read;
    const Status parsed = parseFontx(std::vector<std::uint8_t>(file.begin(), file.end()), read);
    ASSERT_TRUE(parsed.isOk()) << parsed.message();
    EXPECT_EQ(read.fontName, "CONVERT.");
    EXPECT_EQ(read.cell.width, c.cell.width);
    EXPECT_EQ(read.cell.height, c.cell.height);
    EXPECT_EQ(read.codeKind, FontxCodeKind::DoubleByte);
    EXPECT_EQ(read.blocks, c.blocks);
    EXPECT_EQ(read.glyphCount, codes.size());
    for (std::int32_t code : codes) {
      // The first glyph under a code is the one a lookup finds.
      const auto first = static_cast<std::size_t>(std::find(codes.begin(), codes.end(), code) - codes.begin());
      const std::uint8_t* found = glyphBitmap(read, code);
      ASSERT_NE(found, nullptr);
      EXPECT_TRUE(std::equal(glyphs.bitmap(first).begin(), glyphs.bitmap(first).end(), found)) << std::hex << code;
    }
  }
}

// The exact messages are in the process tests; here, that each failure names the path and
// leaves nothing behind.
TEST(FontxWriter, FailureNamesThePathAndLeavesNothingBehind) {
  TempDir dir;
  writeFileBytes(dir.file("read-only.fnt"), "old");
  ASSERT_EQ(chmod(dir.file("read-only.fnt").c_str(), 0444), 0);
  for (const std::string& path : {dir.file("missing/out.fnt"), dir.path(), std::string("/dev/full"),
                                  dir.file("read-only.fnt")}) {
    const Status written = writeFontxFile(path, headerOf({8, 1}), FontLayout{}, GlyphList(1));
    EXPECT_FALSE(written.isOk()) << path;
    EXPECT_EQ(written.message().rfind("cannot write " + path + ": ", 0), 0u) << written.message();
  }
  EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"read-only.fnt"});
  EXPECT_EQ(readFileBytes(dir.file("read-only.fnt")), "old");
}

}  // namespace
