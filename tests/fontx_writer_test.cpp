// The FONTX2 writer: exact bytes, the checks that refuse a font, and how files are replaced.
#include "fontx/fontx_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "codes/jis_to_sjis.h"
#include "test_support.h"

namespace {

// A glyph whose every byte is `seed` plus its index, so misplaced bytes show.
GlyphRecord patternGlyph(std::int32_t code, int seed, std::size_t size = GLYPH_BITMAP_CAPACITY) {
  GlyphRecord glyph{code, std::vector<std::uint8_t>(size)};
  for (std::size_t i = 0; i < size; ++i) glyph.bitmap[i] = static_cast<std::uint8_t>(seed + i);
  return glyph;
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
  GlyphList glyphs;
  for (int i = 0; i < 188; ++i) glyphs.push_back(patternGlyph(0x8140 + i, i));
  std::string expected = "FONTX2CONVERT." + bytesOf({0x10, 0x10, 0x01, 0x02}) +
                         bytesOf({0x40, 0x81, 0x7E, 0x81, 0x80, 0x81, 0xFC, 0x81});
  for (const GlyphRecord& g : glyphs) expected.append(g.bitmap.begin(), g.bitmap.begin() + 32);
  const std::string file = writeToString({16, 16}, blocks, glyphs);
  EXPECT_EQ(file.size(), 18u + 8u + 188u * 32u);
  EXPECT_EQ(file, expected);
}

TEST(FontxWriter, FontWithoutGlyphsIsTheHeaderAlone) {
  EXPECT_EQ(writeToString({12, 10}, {}, {}), "FONTX2CONVERT." + bytesOf({12, 10, 1, 0}));
}

TEST(FontxWriter, WritesEachGlyphAtTheCellsGlyphSize) {
  struct Case {
    FontBox box;
    std::size_t glyphSize;
  };
  for (const Case& c : {Case{{8, 3}, 3}, Case{{9, 3}, 6}, Case{{16, 3}, 6}, Case{{255, 255}, 8160}}) {
    const std::size_t capacity = glyphBitmapCapacity(c.box);
    const GlyphList glyphs{patternGlyph(0x889F, 1, capacity), patternGlyph(0x88A0, 7, capacity)};
    std::string expected = "FONTX2CONVERT." +
                           bytesOf({c.box.width, c.box.height, 1, 1, 0x9F, 0x88, 0xA0, 0x88});
    for (const GlyphRecord& g : glyphs)
      expected.append(g.bitmap.begin(), g.bitmap.begin() + static_cast<long>(c.glyphSize));
    EXPECT_EQ(writeToString(c.box, {{0x889F, 0x88A0}}, glyphs), expected) << c.box.width;
  }
}

TEST(FontxWriter, RefusesWhatAFontxFileCannotHold) {
  const GlyphList oneGlyph{patternGlyph(0x8140, 0)};
  BlockTable manyBlocks;
  GlyphList manyGlyphs;
  for (int i = 0; i < 256; ++i) {
    manyBlocks.push_back({0x8140 + 2 * i, 0x8140 + 2 * i});
    manyGlyphs.push_back(patternGlyph(0x8140 + 2 * i, 0));
  }
  struct Case {
    FontBox box;
    BlockTable blocks;
    GlyphList glyphs;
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
  manyGlyphs.pop_back();
  EXPECT_TRUE(fontFitsFontx({255, 255}, {{0xFFFF, 0xFFFF}}, {patternGlyph(0xFFFF, 0, 8160)}, error));
  EXPECT_TRUE(fontFitsFontx({16, 16}, manyBlocks, manyGlyphs, error)) << error;
}

TEST(FontxWriter, ReplacesAFileKeepingItsPermissionsAndLinks) {
  TempDir dir;
  const std::string real = dir.file("real.fnt");
  const std::string link = dir.file("link.fnt");
  writeFileBytes(real, "old content");
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  ASSERT_EQ(symlink("real.fnt", link.c_str()), 0);

  std::string error;
  ASSERT_TRUE(writeFontx(link, {8, 1}, {}, {}, error)) << error;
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
  const bool written = writeFontx(dir.file("new.fnt"), {8, 1}, {}, {}, error);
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
    EXPECT_FALSE(writeFontx(c.path, {8, 1}, {}, {}, error)) << c.path;
    EXPECT_EQ(error, c.message);
  }
  EXPECT_TRUE(folderEntries(dir.path()).empty());
}

}  // namespace
