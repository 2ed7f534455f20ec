// The layouts of a FONTX2 file, as pure functions of the kept glyphs' codes: which blocks of
// consecutive codes the file holds, and which glyph stands at each code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "font/font_types.h"

// The blocks of glyphs kept in input order. Blocks are never sorted or merged: the glyphs of a
// block must stand one after another in the file, so a code out of order, or repeated, starts a
// block of its own.
BlockTable blocksInInputOrder(std::span<const std::int32_t> codes);

// The glyphs in input order, as blocksInInputOrder() groups them.
FontLayout inputOrderLayout(std::span<const std::int32_t> codes);

// The glyphs ordered by code, which must be distinct, in blocks of consecutive codes. While there
// are more than `maxBlocks`, the smallest gap between two blocks is filled with blank glyphs (on
// a tie, the one at the lowest codes first), so the layout never needs more blocks than that.
FontLayout compactLayout(std::span<const std::int32_t> codes, std::size_t maxBlocks);

// The 256 glyphs of a single-byte file: the glyph for code c at index c, blank where no glyph
// has the code. The codes must be distinct and within 0..255; the layout has no blocks.
FontLayout singleByteLayout(std::span<const std::int32_t> codes);

// Counts the blocks that blocksInInputOrder() makes, one code at a time and without keeping
// them, so that a font of millions of glyphs is known to need too many blocks while it is read.
class InputOrderBlockCount {
 public:
  void add(std::int32_t code) {
    if (count_ == 0) first_ = code;
    if (count_ == 0 || std::int64_t{code} - last_ != 1) ++count_;
    last_ = code;
  }
  // Goes on with the codes `later` counted, as if each had been added here: its first block
  // continues this count's last when their codes follow on.
  void addAll(const InputOrderBlockCount& later) {
    if (later.count_ == 0) return;
    const bool joined = count_ != 0 && std::int64_t{later.first_} - last_ == 1;
    if (count_ == 0) first_ = later.first_;
    count_ += later.count_ - (joined ? 1 : 0);
    last_ = later.last_;
  }
  std::size_t count() const { return count_; }

 private:
  std::size_t count_ = 0;
  std::int32_t first_ = 0;
  std::int32_t last_ = 0;
};
