// Sizes derived from the font's cell.
#include "font/font_types.h"

#include <algorithm>

std::int64_t rowBytes(const FontBox& box) {
  return std::max<std::int64_t>(0, (std::int64_t{box.width} + 7) / 8);
}

std::int64_t glyphSize(const FontBox& box) {
  return rowBytes(box) * std::max<std::int64_t>(0, box.height);
}

bool cellFitsFontx(const FontBox& box) {
  return box.width >= 1 && box.width <= FONTX_MAX_CELL_SIZE && box.height >= 1 &&
         box.height <= FONTX_MAX_CELL_SIZE;
}

std::size_t glyphBitmapCapacity(const FontBox& box) {
  if (!cellFitsFontx(box)) return GLYPH_BITMAP_CAPACITY;
  return std::max(GLYPH_BITMAP_CAPACITY, static_cast<std::size_t>(glyphSize(box)));
}
