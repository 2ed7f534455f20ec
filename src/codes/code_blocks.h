// Groups glyph codes, in input order, into runs of consecutive Shift_JIS codes.
#pragma once
#include <cstdint>

#include "bdf/bdf_reader.h"
#include "font/font_types.h"

// Listens to the reader's code announcements and fills the run's BlockTable. Blocks are never
// sorted or merged: the glyphs of a block must stand one after another in the GlyphList, so a
// code out of order, or repeated, starts a block of its own.
class CodeBlocks : public GlyphCodeListener {
 public:
  explicit CodeBlocks(BlockTable& table) : table_(table) {}

  // Extends the open block when `code` follows its last code, else closes it and opens another.
  void glyphCodeRead(std::int32_t code) override;
  // Closes the block still open.
  void inputEnded() override;

 private:
  BlockTable& table_;
  // -1: no block is open. Shift_JIS codes are never negative.
  std::int32_t start_ = -1;
  std::int32_t end_ = -1;
};

// Prints the block count line, once the input is closed.
void printBlockCount(const BlockTable& table, MessageSink& out);
