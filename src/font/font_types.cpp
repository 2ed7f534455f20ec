// Sizes derived from the font's cell.
#include "font/font_types.h"

#include <algorithm>

std::int64_t rowBytes(const FontBox& box) {
  return std::max<std::int64_t>(0, (std::int64_t{box.width} + 7) / 8);
}

std::int64_t glyphSize(const FontBox& box) {
  return rowBytes(box) * std::max<std::int64_t>(0, box.height);
}
