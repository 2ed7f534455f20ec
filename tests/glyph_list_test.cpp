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

// Lists joined by append(): each part's glyphs, then the glyphs kept after the joining. A glyph
// is 4 MiB and a byte, so a 16 MiB storage block holds three: the parts end inside blocks and on
// their boundaries. Each bitmap carries its code's low byte at its first, middle and last byte,
// zero elsewhere, so a bitmap read from the wrong place or another glyph's shows.
constexpr std::size_t LARGE_GLYPH = (std::size_t{4} << 20) + 1;

void keepMarked(GlyphList& list, std::int32_t code) {
  const std::span<std::uint8_t> bitmap = list.pendingBitmap();
  const auto mark = static_cast<std::uint8_t>(code);
  bitmap.front() = bitmap[bitmap.size() / 2] = bitmap.back() = mark;
  list.keepPending(code);
}

// The bytes that are not `mark` at the marked places or not 0 elsewhere, and the first of them.
std::string markingFaults(std::span<const std::uint8_t> bitmap, std::uint8_t mark) {
  const std::size_t middle = bitmap.size() / 2, last = bitmap.size() - 1;
  std::size_t faults = 0, first = 0;
  for (std::size_t i = 0; i < bitmap.size(); ++i) {
    const std::uint8_t expected = i == 0 || i == middle || i == last ? mark : 0;
    if (bitmap[i] != expected && faults++ == 0) first = i;
  }
  return faults == 0 ? "" : std::to_string(faults) + " wrong bytes, the first at " + std::to_string(first);
}

TEST(GlyphList, AppendedListsKeepEveryCodeAndBitmapInOrder) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> first;
    // Another list for each, appended in turn; a part of {} is an empty list.
    std::vector<std::vector<std::int32_t>> parts;
    std::vector<std::int32_t> after;  // kept once the parts are appended
    // The first list's last glyph was begun, filled and not kept, which left a block of its own
    // empty when the glyphs before filled theirs.
    bool firstEndsWithABegunGlyph = false;
  };
  const Case cases[] = {
      {"the first ends inside a block", {1, 2, 3, 4}, {{5, 6, 7, 8, 9}}, {}},
      {"the first fills its blocks", {1, 2, 3}, {{4, 5}}, {}},
      {"appended to an empty list", {}, {{1, 2, 3, 4}}, {}},
      {"an empty list appended", {1, 2, 3, 4}, {{}}, {}},
      {"two appends, the second inside the first's last block", {1, 2}, {{3, 4, 5, 6}, {7}}, {}},
      {"kept after an append, filling the last block and going past it", {1, 2, 3, 4}, {{5, 6}}, {7, 8, 9, 10}},
      {"kept after an append that filled its blocks", {1}, {{2, 3, 4}}, {5}},
      {"a begun glyph's empty block before the appended ones", {1, 2, 3}, {{4, 5, 6, 7}}, {8, 9}, true},
  };
  for (const Case& c : cases) {
    GlyphList list(LARGE_GLYPH);
    std::vector<std::int32_t> expected = c.first;
    for (std::int32_t code : c.first) keepMarked(list, code);
    if (c.firstEndsWithABegunGlyph) {
      const std::span<std::uint8_t> begun = list.pendingBitmap();
      begun.front() = begun.back() = 0xEE;
    }
    for (const std::vector<std::int32_t>& part : c.parts) {
      GlyphList later(LARGE_GLYPH);
      for (std::int32_t code : part) keepMarked(later, code);
      list.append(std::move(later));
      EXPECT_EQ(later.size(), 0u) << c.name;
      expected.insert(expected.end(), part.begin(), part.end());
    }
    // The next glyph's bitmap is blank, whatever the parts left where it lands.
    EXPECT_EQ(markingFaults(list.pendingBitmap(), 0), "") << c.name;
    for (std::int32_t code : c.after) keepMarked(list, code);
    expected.insert(expected.end(), c.after.begin(), c.after.end());

    EXPECT_EQ(std::vector<std::int32_t>(list.codes().begin(), list.codes().end()), expected) << c.name;
    ASSERT_EQ(list.size(), expected.size()) << c.name;
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(markingFaults(list.bitmap(i), static_cast<std::uint8_t>(expected[i])), "") << c.name << ", glyph " << i;
  }
}

// A list that stops storing after an append goes on counting, with nothing kept.
TEST(GlyphList, StopsStoringAfterAnAppend) {
  GlyphList list(LARGE_GLYPH);
  keepMarked(list, 1);
  GlyphList later(LARGE_GLYPH);
  for (std::int32_t code : {2, 3, 4}) keepMarked(later, code);
  list.append(std::move(later));
  list.stopStoring();
  EXPECT_FALSE(list.storing());
  EXPECT_TRUE(list.pendingBitmap().empty());
  list.keepPending(5);
  EXPECT_EQ(list.size(), 5u);
  EXPECT_TRUE(list.codes().empty());
}
