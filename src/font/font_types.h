// Plain data shared by the BDF reader, the code block table and the FONTX2 writer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The font's cell, from the first FONTBOUNDINGBOX line. Every glyph is stored at this size.
struct FontBox {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Every glyph buffer holds at least this many bytes, enough for 32x32 and smaller cells.
constexpr std::size_t GLYPH_BITMAP_CAPACITY = 256;

// A FONTX2 header stores width and height in one byte each.
constexpr std::int32_t FONTX_MAX_CELL_SIZE = 255;

// One glyph: its Shift_JIS code (-1 when its BBX differs from the cell) and its rows, one after
// another, each rowBytes() long, most significant bit leftmost.
struct GlyphRecord {
  std::int32_t code = 0;
  std::vector<std::uint8_t> bitmap;
};

using GlyphList = std::vector<GlyphRecord>;

// A run of consecutive Shift_JIS codes, both ends inclusive.
struct CodeBlock {
  std::int32_t start = 0;
  std::int32_t end = 0;
  bool operator==(const CodeBlock& other) const { return start == other.start && end == other.end; }
};

using BlockTable = std::vector<CodeBlock>;

// Bytes per bitmap row: (width + 7) / 8, computed wide so no width overflows; never below 0.
std::int64_t rowBytes(const FontBox& box);

// Bytes per glyph: rowBytes() times height; never below 0.
std::int64_t glyphSize(const FontBox& box);

// True when a FONTX2 header can hold the cell: width and height within 1..255.
bool cellFitsFontx(const FontBox& box);

// Size of each glyph's buffer: GLYPH_BITMAP_CAPACITY, or the glyph size of a larger cell that fits.
std::size_t glyphBitmapCapacity(const FontBox& box);

// Where the converter's messages go: standard output in the program, a string in tests.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void print(std::string_view text) = 0;
  // Pushes printed text out now, so a progress line shows while the input is still being read.
  virtual void flush() {}
};
