// Reads a FONTX2 file back and checks that it describes itself: the viewer's model of a font.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "font/font_types.h"

// A FONTX2 file that passed every check, with its bytes.
struct FontxContents {
  std::string fontName;  // the 8 name bytes as they stand
  FontBox cell;
  int codeKind = 0;      // 0: 256 single-byte codes; 1: double-byte codes in a block table
  BlockTable blocks;     // empty for code kind 0
  std::size_t glyphSize = 0;
  std::size_t glyphCount = 0;
  std::size_t glyphOffset = 0;  // where the first glyph's bitmap starts
  std::vector<std::uint8_t> bytes;
};

// Checks the bytes of a FONTX2 file: size of the header, magic, code kind, cell, block table
// inside the file, each block's start at or below its end, and the exact file size. On failure
// returns false with the check and its numbers in `error`.
bool parseFontx(std::vector<std::uint8_t> bytes, FontxContents& font, std::string& error);

// Reads and checks the file at `path`.
bool readFontxFile(const std::string& path, FontxContents& font, std::string& error);

// The bitmap of the first glyph under `code`, or nullptr when the font has no such code.
const std::uint8_t* glyphBitmap(const FontxContents& font, std::int32_t code);

// Every code with a glyph, ascending; a code that two blocks share appears once.
std::vector<std::int32_t> codesInOrder(const FontxContents& font);
