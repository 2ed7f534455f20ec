// The glyph list: bitmaps handed out zeroed, kept under their codes, and dropped once a font is
// certain to be refused.
#include "font/glyph_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "test_support.h"

namespace {

// Fills the pending bitmap with `value`, and keeps it under `code` when `keep` is set.
void fillPending(GlyphList& list, std::uint8_t value, std::int32_t code, bool keep) {
  const std::span<std::uint8_t> bitmap = list.pendingBitmap();
  std::fill(bitmap.begin(), bitmap.end(), value);
  if (keep) list.keepPending(code);
}

TEST(GlyphList, KeepsEachBitmapUnderItsCodeAndHandsOutZeroedOnes) {
  struct Step {
    std::uint8_t fill;
    std::int32_t code;
    bool keep;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::int32_t> codes;
    std::vector<std::vector<std::uint8_t>> bitmaps;
  };
  const Case cases[] = {
      {"kept one after another", {{0x11, 5, true}, {0x22, 7, true}}, {5, 7}, {{0x11, 0x11, 0x11}, {0x22, 0x22, 0x22}}},
      {"a glyph begun and not kept leaves nothing behind",
       {{0x11, 5, false}, {0x22, 7, false}},
       {},
       {}},
  };
  for (const Case& c : cases) {
    GlyphList list(3);
    for (const Step& step : c.steps) fillPending(list, step.fill, step.code, step.keep);
    EXPECT_EQ(std::vector<std::int32_t>(list.codes().begin(), list.codes().end()), c.codes) << c.name;
    ASSERT_EQ(list.size(), c.bitmaps.size()) << c.name;
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(bytesOf(list.bitmap(i)), c.bitmaps[i]) << c.name;
    // Whatever came before, the next bitmap handed out is blank.
    EXPECT_EQ(bytesOf(list.pendingBitmap()), std::vector<std::uint8_t>(3, 0)) << c.name;
  }
}

TEST(GlyphList, ABitmapAskedForTwiceIsZeroedAgain) {
  GlyphList list(4);
  fillPending(list, 0xAB, 1, false);
  EXPECT_EQ(bytesOf(list.pendingBitmap()), std::vector<std::uint8_t>(4, 0));
  fillPending(list, 0xCD, 1, true);
  EXPECT_EQ(bytesOf(list.bitmap(0)), std::vector<std::uint8_t>(4, 0xCD));
}

TEST(GlyphList, OnlyCountsOnceItStopsStoring) {
  GlyphList list(2);
  fillPending(list, 0x01, 1, true);
  list.stopStoring();
  EXPECT_FALSE(list.storing());
  EXPECT_TRUE(list.pendingBitmap().empty());
  list.keepPending(2);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_TRUE(list.codes().empty());

  GlyphList codesOnly(0);  // a cell no file holds: codes without bitmaps
  EXPECT_TRUE(codesOnly.pendingBitmap().empty());
  codesOnly.keepPending(9);
  EXPECT_EQ(std::vector<std::int32_t>(codesOnly.codes().begin(), codesOnly.codes().end()), std::vector<std::int32_t>{9});
}

TEST(GlyphList, BitmapsBeyondOneStorageBlockStayApart) {
  // 64 KiB glyphs: a 16 MiB storage block holds 256, so the 300 cross into a second block.
  GlyphList list(std::size_t{64} << 10);
  for (int i = 0; i < 300; ++i) fillPending(list, static_cast<std::uint8_t>(i), i, true);
  for (std::size_t i : {std::size_t{0}, std::size_t{255}, std::size_t{256}, std::size_t{299}}) {
    const std::span<const std::uint8_t> bitmap = list.bitmap(i);
    EXPECT_TRUE(std::all_of(bitmap.begin(), bitmap.end(), [&](std::uint8_t b) { return b == static_cast<std::uint8_t>(i); })) << i;
  }
}

}  // namespace
