// Writes a FONTX2 font file: header, code block table (double-byte files), glyph bitmaps.
#pragma once
#include <cstdint>
#include <vector>

#include "base/writable_file.h"
#include "base/status.h"
#include "font/font_types.h"
#include "font/glyph_list.h"
#include "fontx/fontx_format.h"

// Writes the whole file to `output`: the header, the layout's blocks (code kind 1) and the glyphs
// in the layout's order, a blank glyph for each filler; the caller commits it. The font must fit
// (cellFitsFontx; for code kind 1 at most FONTX_MAX_BLOCKS blocks of 16-bit codes, one entry of
// the order a code; for code kind 0, FONTX_SINGLE_BYTE_GLYPHS entries and no blocks) and the
// list's glyph size be the cell's. The glyph bitmaps go out from where they lie, uncopied.
Status writeFontx(WritableFile& output, const FontxHeader& header, const FontLayout& layout, const GlyphList& glyphs);
