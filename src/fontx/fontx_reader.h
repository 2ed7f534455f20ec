// Reads a FONTX2 file back and checks that it describes itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/status.h"
#include "font/font_types.h"
#include "fontx/fontx_format.h"

// A FONTX2 file that passed every check, with its bytes.
struct FontxContents {
  std::string fontName;  // the 8 name bytes, anything unprintable as \xNN
  FontBox cell;
  FontxCodeKind codeKind = FontxCodeKind::SingleByte;
  BlockTable blocks;  // empty for code kind 0
  std::size_t glyphSize = 0;
  std::size_t glyphCount = 0;
  std::size_t glyphOffset = 0;  // where the first glyph's bitmap starts
  std::vector<std::uint8_t> bytes;

  // The bitmap of the glyph at `index` in file order, below glyphCount: glyphSize bytes.
  const std::uint8_t* glyph(std::size_t index) const { return bytes.data() + glyphOffset + index * glyphSize; }
};

// Checks the bytes of a FONTX2 file: size of the header, magic, code kind, cell, block table
// inside the file, each block's start at or below its end, and the exact file size. On failure
// the message names the check and its numbers.
Status parseFontx(std::vector<std::uint8_t> bytes, FontxContents& font);

// Reads and checks the file at `path`. The header is checked against the file's size before
// the glyphs are read, so a file far larger than its header says costs no memory; a header that
// promises more than FONTX_READ_LIMIT is refused before a glyph is read, so neither an endless
// pipe nor a huge (or sparse) file costs that memory.
Status readFontxFile(const std::string& path, FontxContents& font);

// The bitmap of the first glyph under `code`, or nullptr when the font has no such code.
const std::uint8_t* glyphBitmap(const FontxContents& font, std::int32_t code);

// Every code with a glyph, ascending; a code that two blocks share appears once.
std::vector<std::int32_t> codesInOrder(const FontxContents& font);
