// Writes the FONTX2 double-byte font file: header, code block table, glyph bitmaps.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "font/font_types.h"

// Magic (6), font name (8), width, height, code kind, block count.
constexpr std::size_t FONTX_HEADER_SIZE = 6 + 8 + 1 + 1 + 1 + 1;
// Start and end code, 16 bits each, low byte first.
constexpr std::size_t FONTX_BLOCK_SIZE = 4;
// The block count is one byte.
constexpr std::size_t FONTX_MAX_BLOCKS = 255;

// True when a FONTX2 file can hold the font as it is: a cell of 1..255 pixels each way, at most
// 255 blocks of 16-bit codes that cover exactly one code per glyph. Otherwise false, with the
// reason and the numbers involved in `error`.
bool fontFitsFontx(const FontBox& box, const BlockTable& blocks, const GlyphList& glyphs,
                   std::string& error);

// The header and the block table, as they start the file.
std::vector<std::uint8_t> fontxHeaderAndTable(const FontBox& box, const BlockTable& blocks);

// Writes the whole file at `path`; the font must fit (fontFitsFontx). A regular file is replaced
// only once the new one is complete: it is written beside the target and renamed over it. On
// failure returns false with the path and the system's reason in `error`, and a file already at
// `path` is left as it was.
bool writeFontx(const std::string& path, const FontBox& box, const BlockTable& blocks,
                const GlyphList& glyphs, std::string& error);
