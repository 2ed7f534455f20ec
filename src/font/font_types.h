// The plain data every layer above shares: the font's cell, the code blocks and the layout.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The font's cell, from the first FONTBOUNDINGBOX line. Every glyph is stored at this size. The
// offsets (BDF's x and y offset of the box's lower-left corner from the origin, y upwards) matter
// only where glyphs are placed by their own boxes.
struct FontBox {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t xOffset = 0;
  std::int32_t yOffset = 0;
  bool operator==(const FontBox& other) const = default;
};

// A glyph's own box, as a bitmap font gives it (BDF's BBX): its size, and the offset of its
// lower-left corner from the origin, y upwards.
struct GlyphBox {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t xOffset = 0;
  std::int32_t yOffset = 0;
};

// Bytes per bitmap row: (width + 7) / 8, computed wide so no width overflows; never below 0.
std::int64_t rowBytes(const FontBox& box);

// Bytes per glyph: rowBytes() times height; never below 0.
std::int64_t glyphSize(const FontBox& box);

// A run of consecutive codes, both ends inclusive, whose glyphs stand one after another.
struct CodeBlock {
  std::int32_t start = 0;
  std::int32_t end = 0;
  bool operator==(const CodeBlock& other) const = default;
};

using BlockTable = std::vector<CodeBlock>;

// A filler in FontLayout::glyphOrder: a blank glyph.
constexpr std::uint32_t BLANK_GLYPH = UINT32_MAX;

// How a file holds the kept glyphs: its blocks, and which glyph stands at each code they cover.
struct FontLayout {
  BlockTable blocks;
  // One entry a code of the blocks, in file order: the glyph's index in the list, or BLANK_GLYPH.
  std::vector<std::uint32_t> glyphOrder;
  // Gaps between runs of codes filled with blank glyphs to keep the blocks few, and the blanks
  // that filled them.
  std::size_t filledGaps = 0;
  std::size_t blankGlyphs = 0;
};
