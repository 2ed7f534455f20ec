// The layouts: the block table in input order, the compact layout by code, the single-byte table.
#include "layout/layouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <vector>

#include "codes/jis_to_sjis.h"

namespace {

// The table, after checking that counting code by code gives its size.
BlockTable blocksOf(const std::vector<std::int32_t>& codes) {
  // Counts the same codes two ways, with InputOrderBlockCount fed code by code and with the full
  // table; every case below checks that the two agree.
  InputOrderBlockCount count;
  for (std::int32_t code : codes) count.add(code);
  const BlockTable table = blocksInInputOrder(codes);
  EXPECT_EQ(count.count(), table.size());
  return table;
}

// A block grows only while each code is the previous code plus one; any other code, whether
// repeated, lower, or jumping back next to an earlier run, opens a new block. "code 0 after -1"
// shows that negative codes follow the same rule, and "above ffff" that there is no 16-bit limit.
TEST(CodeBlocks, GroupsCodesByTheRule) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> codes;
    BlockTable expected;
  };
  const Case cases[] = {
      {"no codes", {}, {}},
      {"one code", {0x8140}, {{0x8140, 0x8140}}},
      {"starting at code 0", {0, 1, 2, 4}, {{0, 2}, {4, 4}}},
      {"code 0 after -1 continues", {-1, 0}, {{-1, 0}}},
      {"consecutive", {0x8140, 0x8141, 0x8142}, {{0x8140, 0x8142}}},
      {"gap starts a new block", {0x8140, 0x8141, 0x8150}, {{0x8140, 0x8141}, {0x8150, 0x8150}}},
      {"same code twice", {0x82A2, 0x82A2}, {{0x82A2, 0x82A2}, {0x82A2, 0x82A2}}},
      {"descending", {0x8142, 0x8141, 0x8140}, {{0x8142, 0x8142}, {0x8141, 0x8141}, {0x8140, 0x8140}}},
      {"continuing a closed block is not merged",
       {0x8140, 0x8150, 0x8141},
       {{0x8140, 0x8140}, {0x8150, 0x8150}, {0x8141, 0x8141}}},
      {"above ffff", {0x1311F, 0x13120}, {{0x1311F, 0x13120}}},
  };
  for (const Case& c : cases) EXPECT_EQ(blocksOf(c.codes), c.expected) << c.name;
}

// JIS row 0x21 maps to Shift_JIS 0x8140..0x817E and then 0x8180..0x819E, skipping 0x817F; row 0x22
// continues from 0x819F to 0x81FC. The skipped code therefore splits the first row, and everything
// after it forms one block.
TEST(CodeBlocks, TwoCompleteJisRowsMakeTwoBlocksOnOneLeadByte) {
  std::vector<std::int32_t> codes;
  for (int row : {0x21, 0x22})
    for (int cell = 0x21; cell <= 0x7E; ++cell) codes.push_back(jisToShiftJis(row << 8 | cell));
  EXPECT_EQ(blocksOf(codes), (BlockTable{{0x8140, 0x817E}, {0x8180, 0x81FC}}));
}

// The reference count: one counter given every code of every part, in order.
std::size_t countByAdding(std::initializer_list<const std::vector<std::int32_t>*> parts) {
  InputOrderBlockCount count;
  for (const std::vector<std::int32_t>* part : parts)
    for (std::int32_t code : *part) count.add(code);
  return count.count();
}

InputOrderBlockCount counted(const std::vector<std::int32_t>& codes) {
  InputOrderBlockCount count;
  for (std::int32_t code : codes) count.add(code);
  return count;
}

// Counts of consecutive parts of the codes, joined with addAll(), give what adding every code
// to one count gives: whether the parts are joined first and that joined to the first count, or
// the next codes are added one by one after the joining.
TEST(CodeBlocks, CountsJoinedAsIfEveryCodeWereAddedToOne) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> first, second, third;
  };
  const Case cases[] = {
      {"a run goes on across each seam", {0x8140, 0x8141}, {0x8142, 0x8143}, {0x8144}},
      {"a gap at each seam", {0x8140, 0x8141}, {0x8150}, {0x8160, 0x8161}},
      {"the second repeats the first's last code", {0x8140}, {0x8140, 0x8141}, {0x8142}},
      {"the second goes down from the first's last", {0x8141}, {0x8140}, {0x813F}},
      {"the run goes on across an empty second", {0x8140}, {}, {0x8141}},
      {"an empty first", {}, {0x8140, 0x8141}, {0x8142}},
      {"an empty first before a code 1", {}, {1}, {2}},
      {"code 0 after -1", {-1}, {0}, {1}},
      {"code 0 first after an empty first", {}, {0}, {1, 5}},
      {"every part empty", {}, {}, {}},
      {"the second's later runs do not join the first", {0x8140}, {0x8150, 0x8141}, {0x8142}},
  };
  for (const Case& c : cases) {
    // Traced for "the second's later runs do not join the first": 0x8140 | 0x8150, 0x8141 | 0x8142
    // gives three blocks, 8140, 8150 and 8141..8142, because 0x8141 follows 0x8150 and not 0x8140.
    const std::size_t expected = countByAdding({&c.first, &c.second, &c.third});
    // The later parts are joined first and the result is joined onto the first part, so the seams
    // at both ends of a joined count must still be judged right.
    InputOrderBlockCount inner = counted(c.second);
    inner.addAll(counted(c.third));
    InputOrderBlockCount nested = counted(c.first);
    nested.addAll(inner);
    EXPECT_EQ(nested.count(), expected) << c.name << ": the later parts joined first";
    // After the join, codes are added one at a time, so the count must go on from the second
    // part's last code, or from the first part's last code when the second part is empty.
    InputOrderBlockCount oneByOne = counted(c.first);
    oneByOne.addAll(counted(c.second));
    for (std::int32_t code : c.third) oneByOne.add(code);
    EXPECT_EQ(oneByOne.count(), expected) << c.name << ": the third part added code by code";
  }
  // Many runs, split at every place.
  std::vector<std::int32_t> codes;
  // A linear congruential generator with a fixed seed gives the same codes on every run. Its 40
  // runs start within 64 codes of 0x8140 and last 0 to 3 codes, so they often touch, overlap or
  // repeat one another.
  std::uint32_t seed = 7;
  for (int run = 0; run < 40; ++run) {
    seed = seed * 1664525u + 1013904223u;
    const auto start = static_cast<std::int32_t>(0x8140 + (seed >> 8) % 64);
    for (std::int32_t code = start; code < start + static_cast<std::int32_t>(seed % 4); ++code) codes.push_back(code);
  }
  const std::size_t whole = counted(codes).count();
  // Every split from 0 to the size inclusive, so an empty first half and an empty second half are
  // covered too.
  for (std::size_t at = 0; at <= codes.size(); ++at) {
    InputOrderBlockCount joined = counted({codes.begin(), codes.begin() + static_cast<long>(at)});
    joined.addAll(counted({codes.begin() + static_cast<long>(at), codes.end()}));
    EXPECT_EQ(joined.count(), whole) << "split at " << at;
  }
}

}  // namespace

namespace {

// BLANK_GLYPH marks a code in glyphOrder that belongs to no glyph and fills a gap.
constexpr std::uint32_t B = BLANK_GLYPH;

// glyphOrder lists, code by code across the blocks, either the input index of the glyph or B.
// Traced: {20,1,2,5,9,10} with 2 blocks has runs 1..2, 5, 9..10 and 20, with gaps of 2, 3 and 9
// codes. The two smallest gaps are filled, giving 1..10 and 20 with codes 3, 4, 6, 7 and 8 blank.
// In {5,3,1} the gaps at 2 and 4 tie, and the lower one is filled.
TEST(CompactLayout, OrdersByCodeAndFillsTheSmallestGapsFirst) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> codes;
    std::size_t maxBlocks;
    BlockTable blocks;
    std::vector<std::uint32_t> order;
  };
  const Case cases[] = {
      {"no glyphs", {}, 255, {}, {}},
      {"ordered by code", {0x8142, 0x8140, 0x8141}, 255, {{0x8140, 0x8142}}, {1, 2, 0}},
      {"few enough blocks: no filler", {1, 5, 9}, 3, {{1, 1}, {5, 5}, {9, 9}}, {0, 1, 2}},
      {"the two smallest gaps filled", {20, 1, 2, 5, 9, 10}, 2, {{1, 10}, {20, 20}}, {1, 2, B, B, 3, B, B, B, 4, 5, 0}},
      {"a tie fills the lowest codes first", {5, 3, 1}, 2, {{1, 3}, {5, 5}}, {2, B, 1, 0}},
      {"down to one block", {0, 0xFFFF}, 1, {{0, 0xFFFF}}, {}},
      {"codes beyond 16 bits sort too", {0x10001, 7, 0x10000}, 255, {{7, 7}, {0x10000, 0x10001}}, {1, 2, 0}},
  };
  for (const Case& c : cases) {
    const FontLayout layout = compactLayout(c.codes, c.maxBlocks);
    EXPECT_EQ(layout.blocks, c.blocks) << c.name;
    // An empty expected order skips this check, except in the no-glyph case; the 65,536 entries of
    // the one-block case are checked below instead.
    if (!c.order.empty() || c.codes.empty()) {
      EXPECT_EQ(layout.glyphOrder, c.order) << c.name;
    }
  }
  // Codes 0 and 0xFFFF forced into one block give 0x10000 entries: glyph 0 first, glyph 1 last,
  // and 65,534 blanks between them.
  const FontLayout whole = compactLayout(std::vector<std::int32_t>{0, 0xFFFF}, 1);
  EXPECT_EQ(whole.glyphOrder.size(), 0x10000u);
  EXPECT_EQ(whole.glyphOrder.front(), 0u);
  EXPECT_EQ(whole.glyphOrder.back(), 1u);
}

// Scattered codes, as a Unicode font or a subset gives them: the layout holds each glyph once
// under its own code, never needs more blocks than allowed, and fills no more codes than the
// smallest gaps need.
TEST(CompactLayout, HoldsEveryGlyphOnceUnderItsCodeWithTheFewestFillers) {
  std::uint32_t seed = 12345;
  const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 50; ++round) {
    std::set<std::int32_t> distinct;
    // Between 1 and 2000 distinct codes, from 0x8140 up to 0x8140 + 0x5FFF.
    const std::size_t count = 1 + next() % 2000;
    while (distinct.size() < count) distinct.insert(static_cast<std::int32_t>(0x8140 + next() % 0x6000));
    std::vector<std::int32_t> codes(distinct.begin(), distinct.end());
    // A Fisher–Yates shuffle driven by the same generator, so the input is not in code order and
    // glyph indexes differ from code ranks.
    for (std::size_t i = codes.size(); i > 1; --i) std::swap(codes[i - 1], codes[next() % i]);
    // Between 1 and 255 blocks are allowed, often fewer than the natural runs, which forces gaps
    // to be filled.
    const std::size_t maxBlocks = 1 + next() % 255;

    const FontLayout layout = compactLayout(codes, maxBlocks);
    ASSERT_LE(layout.blocks.size(), maxBlocks);
    std::size_t at = 0, fillers = 0;
    std::set<std::uint32_t> seen;
    for (std::size_t b = 0; b < layout.blocks.size(); ++b) {
      if (b > 0) {
        // At least one unused code lies between blocks, because touching blocks would have formed
        // one block.
        ASSERT_GT(layout.blocks[b].start, layout.blocks[b - 1].end + 1);  // ascending, apart
      }
      // at walks glyphOrder in step with the codes of the blocks. A blank must sit on no glyph's
      // code, and any other entry must be the glyph with this very code, met only once.
      for (std::int32_t code = layout.blocks[b].start; code <= layout.blocks[b].end; ++code, ++at) {
        const std::uint32_t glyph = layout.glyphOrder.at(at);
        if (glyph == B) {
          ++fillers;
          ASSERT_EQ(distinct.count(code), 0u);
        } else {
          ASSERT_EQ(codes.at(glyph), code);
          ASSERT_TRUE(seen.insert(glyph).second);
        }
      }
    }
    EXPECT_EQ(at, layout.glyphOrder.size());
    EXPECT_EQ(seen.size(), codes.size());
    // The fewest fillers: the sum of the smallest gaps between the natural runs.
    const BlockTable runs = blocksInInputOrder(std::vector<std::int32_t>(distinct.begin(), distinct.end()));
    std::vector<std::int64_t> gaps;
    for (std::size_t r = 1; r < runs.size(); ++r) gaps.push_back(std::int64_t{runs[r].start} - runs[r - 1].end - 1);
    std::sort(gaps.begin(), gaps.end());
    // For example, 300 runs with 255 blocks allowed need 45 filled gaps; the result is zero when
    // the runs already fit.
    const std::size_t toFill = runs.size() > maxBlocks ? runs.size() - maxBlocks : 0;
    EXPECT_EQ(static_cast<std::int64_t>(fillers), std::accumulate(gaps.begin(), gaps.begin() + static_cast<long>(toFill), std::int64_t{0}));
    // The layout says what it filled.
    EXPECT_EQ(layout.filledGaps, toFill);
    EXPECT_EQ(layout.blankGlyphs, fillers);
  }
}

}  // namespace
