// The FONTX2 writer: exact bytes, the checks that refuse a font, and how files are replaced.
#include "fontx/fontx_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "codes/jis_to_sjis.h"
#include "test_support.h"

namespace {

// Appends a glyph whose every byte is `seed` plus its index, so misplaced bytes show.
void addPatternGlyph(GlyphList& glyphs, std::int32_t code, int seed) {
  std::uint8_t* bitmap = glyphs.pendingBitmap();
  for (std::size_t i = 0; i < glyphs.bitmapCapacity(); ++i) bitmap[i] = static_cast<std::uint8_t>(seed + i);
  glyphs.keepPending(code);
}

// Glyphs of `count` consecutive codes from `firstCode`, glyph i with seed i.
GlyphList patternGlyphs(std::int32_t firstCode, int count, std::size_t capacity = GLYPH_BITMAP_CAPACITY) {
  GlyphList glyphs;
  glyphs.setBitmapCapacity(capacity);
  for (int i = 0; i < count; ++i) addPatternGlyph(glyphs, firstCode + i, i);
  return glyphs;
}

// The first `size` bytes of every glyph, one after another.
std::string leadingBytes(const GlyphList& glyphs, std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    bytes.append(glyphs[i].bitmap.begin(), glyphs[i].bitmap.begin() + size);
  return bytes;
}

std::string bytesOf(std::initializer_list<int> values) {
  std::string text;
  for (int v : values) text += static_cast<char>(v);
  return text;
}

std::string writeToString(const FontBox& box, const BlockTable& blocks, const GlyphList& glyphs) {
  TempDir dir;
  std::string error;
  EXPECT_TRUE(writeFontx(dir.file("out.fnt"), box, blocks, glyphs, error)) << error;
  EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"out.fnt"});  // no temporary left
  return readFileBytes(dir.file("out.fnt"));
}

TEST(FontxWriter, WritesTwoFullJisRowsByteForByte) {
  BlockTable blocks{{0x8140, 0x817E}, {0x8180, 0x81FC}};
  const GlyphList glyphs = patternGlyphs(0x8140, 188);
  const std::string expected = "FONTX2CONVERT." + bytesOf({0x10, 0x10, 0x01, 0x02}) +
                               bytesOf({0x40, 0x81, 0x7E, 0x81, 0x80, 0x81, 0xFC, 0x81}) +
                               leadingBytes(glyphs, 32);
  const std::string file = writeToString({16, 16}, blocks, glyphs);
  EXPECT_EQ(file.size(), 18u + 8u + 188u * 32u);
  EXPECT_EQ(file, expected);
}

TEST(FontxWriter, LargeGlyphsSpanningSeveralStorageBlocksAreWrittenInOrder) {
  // 2100 glyphs of 8160 bytes: 17 MB, more than one block of the list's storage.
  const GlyphList glyphs = patternGlyphs(0x1000, 2100, 8160);
  const std::string file = writeToString({255, 255}, {{0x1000, 0x1000 + 2099}}, glyphs);
  EXPECT_EQ(file.size(), 18u + 4u + 2100u * 8160u);
  EXPECT_TRUE(file.substr(22) == leadingBytes(glyphs, 8160));
}

TEST(FontxWriter, FontWithoutGlyphsIsTheHeaderAlone) {
  EXPECT_EQ(writeToString({12, 10}, {}, GlyphList{}), "FONTX2CONVERT." + bytesOf({12, 10, 1, 0}));
}

TEST(FontxWriter, WritesEachGlyphAtTheCellsGlyphSize) {
  struct Case {
    FontBox box;
    std::size_t glyphSize;
  };
  for (const Case& c : {Case{{8, 3}, 3}, Case{{9, 3}, 6}, Case{{16, 3}, 6}, Case{{255, 255}, 8160}}) {
    const GlyphList glyphs = patternGlyphs(0x889F, 2, glyphBitmapCapacity(c.box));
    const std::string expected = "FONTX2CONVERT." +
                                 bytesOf({c.box.width, c.box.height, 1, 1, 0x9F, 0x88, 0xA0, 0x88}) +
                                 leadingBytes(glyphs, c.glyphSize);
    EXPECT_EQ(writeToString(c.box, {{0x889F, 0x88A0}}, glyphs), expected) << c.box.width;
  }
}

TEST(FontxWriter, RefusesWhatAFontxFileCannotHold) {
  const GlyphList oneGlyph = patternGlyphs(0x8140, 1);
  const GlyphList manyGlyphs = patternGlyphs(0x8140, 256);
  BlockTable manyBlocks;
  for (int i = 0; i < 256; ++i) manyBlocks.push_back({0x8140 + 2 * i, 0x8140 + 2 * i});
  struct Case {
    FontBox box;
    BlockTable blocks;
    const GlyphList& glyphs;
    std::string message;
  };
  const Case cases[] = {
      {{0, 16}, {{0x8140, 0x8140}}, oneGlyph, "cell width 0 is outside 1..255"},
      {{-16, 16}, {{0x8140, 0x8140}}, oneGlyph, "cell width -16 is outside 1..255"},
      {{256, 16}, {{0x8140, 0x8140}}, oneGlyph, "cell width 256 is outside 1..255"},
      {{16, 256}, {{0x8140, 0x8140}}, oneGlyph, "cell height 256 is outside 1..255"},
      {{16, 16}, manyBlocks, manyGlyphs, "256 code blocks, but a FONTX2 file holds at most 255"},
      {{16, 16},
       {{0x1311F, 0x1311F}},
       oneGlyph,
       "code block 1311f..1311f is outside 0..ffff: an ENCODING value that is no JIS X 0208 code"},
      {{16, 16},
       {{0x8140, 0x8141}},
       oneGlyph,
       "the code blocks hold 2 codes but 1 glyphs were read: a glyph has no ENDCHAR before the "
       "input ends"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(fontFitsFontx(c.box, c.blocks, c.glyphs, error)) << c.message;
    EXPECT_EQ(error, c.message);
  }
  std::string error;
  manyBlocks.pop_back();
  EXPECT_TRUE(fontFitsFontx({255, 255}, {{0xFFFF, 0xFFFF}}, patternGlyphs(0xFFFF, 1, 8160), error));
  EXPECT_TRUE(fontFitsFontx({16, 16}, manyBlocks, patternGlyphs(0x8140, 255), error)) << error;
}

TEST(FontxWriter, ReplacesAFileKeepingItsPermissionsAndLinks) {
  TempDir dir;
  const std::string real = dir.file("real.fnt");
  const std::string link = dir.file("link.fnt");
  writeFileBytes(real, "old content");
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  ASSERT_EQ(symlink("real.fnt", link.c_str()), 0);

  std::string error;
  ASSERT_TRUE(writeFontx(link, {8, 1}, {}, GlyphList{}, error)) << error;
  struct stat linkInfo {}, realInfo {};
  ASSERT_EQ(lstat(link.c_str(), &linkInfo), 0);
  EXPECT_TRUE(S_ISLNK(linkInfo.st_mode));
  ASSERT_EQ(stat(real.c_str(), &realInfo), 0);
  EXPECT_EQ(realInfo.st_mode & 07777, 0640u);
  EXPECT_EQ(readFileBytes(real), "FONTX2CONVERT." + bytesOf({8, 1, 1, 0}));
  EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"link.fnt", "real.fnt"}));
}

TEST(FontxWriter, NewFileGetsTheUsualPermissions) {
  TempDir dir;
  const mode_t old = umask(022);
  std::string error;
  const bool written = writeFontx(dir.file("new.fnt"), {8, 1}, {}, GlyphList{}, error);
  umask(old);
  ASSERT_TRUE(written) << error;
  struct stat info {};
  ASSERT_EQ(stat(dir.file("new.fnt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST(FontxWriter, FailureNamesThePathAndLeavesNothingBehind) {
  TempDir dir;
  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {dir.file("missing/out.fnt"), "cannot write " + dir.file("missing/out.fnt") + ": No such file or directory"},
      {dir.path(), "cannot write " + dir.path() + ": Is a directory"},
      {"/dev/full", "cannot write /dev/full: No space left on device"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(writeFontx(c.path, {8, 1}, {}, GlyphList{}, error)) << c.path;
    EXPECT_EQ(error, c.message);
  }
  EXPECT_TRUE(folderEntries(dir.path()).empty());
}

}  // namespace
