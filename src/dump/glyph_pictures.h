// Pictures of glyphs: as text for a terminal, and as one PNG contact sheet.
#pragma once
#include <cstdint>
#include <string>

#include "base/status.h"
#include "fontx/fontx_reader.h"

// One line a pixel row, '#' for a set pixel and '.' for a clear one, each line ending in '\n'.
std::string drawGlyph(const std::uint8_t* bitmap, const FontBox& cell);

// Glyphs a row in the contact sheet.
constexpr int SHEET_COLUMNS = 32;

// Every glyph of the font, in code order, SHEET_COLUMNS a row with a one-pixel gap between them,
// black on white, as an 8-bit grayscale PNG at `path`.
Status writeContactSheet(const FontxContents& font, const std::string& path);
