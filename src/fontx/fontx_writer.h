// Writes a FONTX2 font file: header, code block table (double-byte files), glyph bitmaps.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/status.h"
#include "font/font_types.h"
#include "font/glyph_list.h"
#include "fontx/fontx_format.h"

// The header and, for code kind 1, the block table, as they start the file.
std::vector<std::uint8_t> fontxHeaderAndTable(const FontxHeader& header, const BlockTable& blocks);

// Writes the whole file at `path`: the header, the layout's blocks (code kind 1) and the glyphs
// in the layout's order, a blank glyph for each filler. The font must fit (cellFitsFontx; for
// code kind 1 at most FONTX_MAX_BLOCKS blocks of codes within 0..FONTX_MAX_CODE, one entry of
// the order a code; for code kind 0, FONTX_SINGLE_BYTE_GLYPHS entries and no blocks) and the
// list's glyph size be the cell's.
//
// A regular file, or a name that holds nothing yet (also at the end of a chain of symbolic
// links), is written as a temporary file in the same folder, flushed to the disk and renamed
// over the target only once complete; a replaced file's permission bits, owner and group (where
// the process may set them) go to the new one, and a file the process may not write is not
// replaced. Devices and FIFOs are written in place. On failure the message gives the path and
// the reason, a file already at `path` is as it was, and no temporary file is left behind.
Status writeFontxFile(const std::string& path, const FontxHeader& header, const FontLayout& layout,
                      const GlyphList& glyphs);

// Writes the whole file in place to an open descriptor, such as standard output; `name` is what
// a failure message calls it. The descriptor stays open.
Status writeFontxToDescriptor(int fd, const std::string& name, const FontxHeader& header,
                              const FontLayout& layout, const GlyphList& glyphs);
