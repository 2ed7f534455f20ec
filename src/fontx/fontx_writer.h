// Writes a double-byte FONTX2 font file: header, code block table, glyph bitmaps.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/status.h"
#include "font/font_types.h"
#include "font/glyph_list.h"

// The header and the block table, as they start the file.
std::vector<std::uint8_t> fontxHeaderAndTable(const FontBox& cell, const BlockTable& blocks);

// Writes the whole file at `path`: the header, the blocks and every glyph of the list in its
// order. The font must fit (cellFitsFontx, at most FONTX_MAX_BLOCKS blocks of codes within
// 0..FONTX_MAX_CODE that cover one code per glyph) and the list's glyph size be the cell's.
// A regular file is replaced only once the new one is complete: it is written beside the
// target and renamed over it. On failure the message gives the path and the system's reason,
// and a file already at `path` is as it was.
Status writeFontxFile(const std::string& path, const FontBox& cell, const BlockTable& blocks,
                      const GlyphList& glyphs);
