// The input-order block table.
#include "codes/code_blocks.h"

#include <string>

void appendCode(BlockTable& table, std::int32_t code) {
  // Wide difference: codes are small, but nothing here should overflow whatever they are.
  if (!table.empty() && std::int64_t{code} - table.back().end == 1) {
    table.back().end = code;
    return;
  }
  table.push_back(CodeBlock{code, code});
}

BlockTable blocksInInputOrder(std::span<const std::int32_t> codes) {
  BlockTable table;
  for (std::int32_t code : codes) appendCode(table, code);
  return table;
}

void printBlockCount(std::size_t blockCount, MessageSink& out) {
  out.print("\ntable:" + std::to_string(blockCount) + "\n");
}
