// The code block table: runs of consecutive codes, in input order.
#include "codes/code_blocks.h"

#include <gtest/gtest.h>

#include <vector>

#include "codes/jis_to_sjis.h"
#include "test_support.h"

namespace {

// The table, after checking that counting code by code gives its size.
BlockTable blocksOf(const std::vector<std::int32_t>& codes) {
  // Every table is checked twice. Adding the codes one at a time to InputOrderBlockCount must give
  // the same count as the size of the table that blocksInInputOrder builds, so each case tests
  // both ways of counting.
  InputOrderBlockCount count;
  for (std::int32_t code : codes) count.add(code);
  const BlockTable table = blocksInInputOrder(codes);
  EXPECT_EQ(count.count(), table.size());
  return table;
}

// The cases show the rule. A code exactly one above the previous code extends the open block. An
// equal, lower or farther code starts a new block, and a closed block is never reopened. For
// example, 0x8140, 0x8150, 0x8141 makes three blocks, while -1 followed by 0 makes one.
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

// Row 0x21's 94 cells map to 0x8140..0x817E and then 0x8180..0x819E, so 0x817F splits them. Row
// 0x22 maps to 0x819F..0x81FC and continues the second run, giving two blocks under lead byte
// 0x81.
TEST(CodeBlocks, TwoCompleteJisRowsMakeTwoBlocksOnOneLeadByte) {
  std::vector<std::int32_t> codes;
  for (int row : {0x21, 0x22})
    for (int cell = 0x21; cell <= 0x7E; ++cell) codes.push_back(jisToShiftJis(row << 8 | cell));
  EXPECT_EQ(blocksOf(codes), (BlockTable{{0x8140, 0x817E}, {0x8180, 0x81FC}}));
}

TEST(CodeBlocks, PrintsTheBlockCount) {
  for (auto [codes, line] : {std::pair{std::vector<std::int32_t>{}, "\ntable:0\n"},
                             std::pair{std::vector<std::int32_t>{5, 6, 9}, "\ntable:2\n"}}) {
    StringSink out;
    // For 5, 6, 9 the blocks are {5,6} and {9,9}, so the printed count is 2. An empty input prints
    // 0.
    printBlockCount(blocksOf(codes).size(), out);
    EXPECT_EQ(out.text(), line);
  }
}

}  // namespace
