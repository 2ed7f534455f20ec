// The FONTX2 file format, as both the writer and the reader know it.
//
// All numbers little-endian, nothing between the fields:
//   magic "FONTX2" (6), font name (8, no terminating zero), cell width (1), cell height (1),
//   code kind (1): 0 single-byte, 256 glyphs for codes 00..ff follow;
//                  1 double-byte, then a block count (1) and per block its first and last
//                  code (2 + 2); the glyphs of the blocks follow, block after block.
// Every glyph is (width + 7) / 8 bytes a row times height rows, most significant bit leftmost.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "font/font_types.h"

constexpr std::string_view FONTX_MAGIC = "FONTX2";
constexpr std::size_t FONTX_NAME_SIZE = 8;
// The name field of every file kestrow writes.
constexpr std::string_view FONTX_DEFAULT_NAME = "CONVERT.";
static_assert(FONTX_DEFAULT_NAME.size() == FONTX_NAME_SIZE);

enum class FontxCodeKind : std::uint8_t { SingleByte = 0, DoubleByte = 1 };

// What a header says besides the magic and the block count.
struct FontxHeader {
  std::string name = std::string(FONTX_DEFAULT_NAME);  // FONTX_NAME_SIZE characters
  FontBox cell;
  FontxCodeKind codeKind = FontxCodeKind::DoubleByte;
};

// Field offsets in the header.
constexpr std::size_t FONTX_NAME_OFFSET = FONTX_MAGIC.size();
constexpr std::size_t FONTX_WIDTH_OFFSET = FONTX_NAME_OFFSET + FONTX_NAME_SIZE;
constexpr std::size_t FONTX_HEIGHT_OFFSET = FONTX_WIDTH_OFFSET + 1;
constexpr std::size_t FONTX_CODE_KIND_OFFSET = FONTX_HEIGHT_OFFSET + 1;
constexpr std::size_t FONTX_BLOCK_COUNT_OFFSET = FONTX_CODE_KIND_OFFSET + 1;

// Magic, name, width, height, code kind.
constexpr std::size_t FONTX_SINGLE_BYTE_HEADER_SIZE = FONTX_BLOCK_COUNT_OFFSET;
// The same and the block count.
constexpr std::size_t FONTX_DOUBLE_BYTE_HEADER_SIZE = FONTX_BLOCK_COUNT_OFFSET + 1;
// First and last code of a block, 16 bits each.
constexpr std::size_t FONTX_BLOCK_RECORD_SIZE = 4;
constexpr std::size_t FONTX_SINGLE_BYTE_GLYPHS = 256;

// One byte each for width, height and block count; 16 bits for a code.
constexpr std::int32_t FONTX_MAX_CELL_SIZE = 255;
constexpr std::size_t FONTX_MAX_BLOCKS = 255;

// The largest file read back (kestrow-dump, the page): 256 MiB. A full JIS X 0208 font at 255x255
// is 72 MB, but a font laid out by code whose glyphs lie far apart fills the gaps between them
// with blank glyphs to stay within 255 blocks, up to 65536 glyphs (535 MB at 255x255): kestrow
// refuses to write a file larger than this.
constexpr std::uint64_t FONTX_READ_LIMIT = std::uint64_t{256} << 20;

// The bytes of a whole file: the header, for code kind 1 the block table, then the glyphs.
constexpr std::size_t fontxFileSize(FontxCodeKind kind, std::size_t blocks, std::size_t glyphs, std::size_t glyphSize) {
  return kind == FontxCodeKind::SingleByte
             ? FONTX_SINGLE_BYTE_HEADER_SIZE + glyphs * glyphSize
             : FONTX_DOUBLE_BYTE_HEADER_SIZE + blocks * FONTX_BLOCK_RECORD_SIZE + glyphs * glyphSize;
}

// True when the header can hold the cell: width and height within 1..FONTX_MAX_CELL_SIZE.
constexpr bool cellFitsFontx(const FontBox& cell) {
  return cell.width >= 1 && cell.width <= FONTX_MAX_CELL_SIZE && cell.height >= 1 &&
         cell.height <= FONTX_MAX_CELL_SIZE;
}

inline void appendU16Le(std::vector<std::uint8_t>& out, std::int32_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));  // low byte first
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

inline std::int32_t readU16Le(const std::uint8_t* bytes) { return bytes[0] | bytes[1] << 8; }
