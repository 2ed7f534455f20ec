// The code block table: one open block, closed when a code does not follow it.
#include "codes/code_blocks.h"

#include <string>

void CodeBlocks::glyphCodeRead(std::int32_t code) {
  // Wide difference: codes are small, but nothing here should overflow whatever they are.
  if (std::int64_t{code} - end_ == 1) {
    end_ = code;
    return;
  }
  if (start_ != -1) table_.push_back(CodeBlock{start_, end_});
  start_ = code;
  end_ = code;
}

void CodeBlocks::inputEnded() {
  if (start_ != -1) table_.push_back(CodeBlock{start_, end_});
  start_ = -1;
  end_ = -1;
}

void printBlockCount(const BlockTable& table, MessageSink& out) {
  out.print("\ntable:" + std::to_string(table.size()) + "\n");
}
