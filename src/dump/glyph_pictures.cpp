// Pictures of FONTX2 glyphs, and glyphs as text.
#include "dump/glyph_pictures.h"

#include <algorithm>

namespace {

// Pixels go from the most significant bit first, and each row fills whole bytes: x = 10 is in byte
// 1 of its row, at bit 7 - 2 = 5.
bool pixelSet(const std::uint8_t* bitmap, std::size_t rowBytes, int x, int y) {
  return (bitmap[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1;
}

}  // namespace

// Every pixel starts as paper, so drawing only ever inks pixels.
Picture::Picture(int pictureWidth, int pictureHeight)
    : width(pictureWidth), height(pictureHeight),
      pixels(static_cast<std::size_t>(pictureWidth) * static_cast<std::size_t>(pictureHeight), PAPER) {}

Status checkPictureSize(std::uint64_t width, std::uint64_t height) {
  std::uint64_t pixels = 0;
  // A product that overflows 64 bits is set to UINT64_MAX, so it still compares above the limit.
  if (__builtin_mul_overflow(width, height, &pixels)) pixels = UINT64_MAX;  // saturates
  if (pixels <= MAX_PICTURE_PIXELS) return Status::ok();
  return Status::error("the picture would be " + std::to_string(width) + "x" + std::to_string(height) + " pixels, " +
                       std::to_string(pixels) + " in all, more than the " + std::to_string(MAX_PICTURE_PIXELS) +
                       " that kestrow-dump draws");
}

void placeGlyph(Picture& picture, const std::uint8_t* bitmap, const FontBox& cell, int left, int top) {
  // The glyph must lie inside the picture, since ink() checks no bounds.
  const auto rowSize = static_cast<std::size_t>(rowBytes(cell));
  for (int y = 0; y < cell.height; ++y)
    for (int x = 0; x < cell.width; ++x)
      if (pixelSet(bitmap, rowSize, x, y)) picture.ink(left + x, top + y);
}

std::string pictureAsText(const Picture& picture) {
  std::string text;
  // Each row takes one byte more than its width, for its '\n'.
  text.reserve(static_cast<std::size_t>(picture.width + 1) * static_cast<std::size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) text += picture.inked(x, y) ? '#' : '.';
    text += '\n';
  }
  return text;
}

std::string drawGlyph(const std::uint8_t* bitmap, const FontBox& cell) {
  Picture picture(cell.width, cell.height);
  placeGlyph(picture, bitmap, cell, 0, 0);
  return pictureAsText(picture);
}

Status writeContactSheet(const FontxContents& font, const std::string& path) {
  const std::vector<std::int32_t> codes = codesInOrder(font);
  if (codes.empty()) return Status::error(path + ": the font has no glyphs to draw");
  // Fewer than 32 codes make one narrower row: 10 codes give 10 columns.
  const int columns = std::min<int>(SHEET_COLUMNS, static_cast<int>(codes.size()));
  // Rounds up: 300 codes give 10 rows.
  const int rows = static_cast<int>((codes.size() + SHEET_COLUMNS - 1) / SHEET_COLUMNS);
  // The gap comes between cells but not after the last one: 32 cells 8 pixels wide make 32 * 9 - 1
  // = 287 pixels.
  const int width = columns * (font.cell.width + 1) - 1, height = rows * (font.cell.height + 1) - 1;
  if (const Status size = checkPictureSize(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
      !size.isOk())
    return Status::error("cannot draw the contact sheet: " + size.message());
  Picture sheet(width, height);
  for (std::size_t i = 0; i < codes.size(); ++i)
    placeGlyph(sheet, glyphBitmap(font, codes[i]), font.cell, static_cast<int>(i % SHEET_COLUMNS) * (font.cell.width + 1),
               static_cast<int>(i / SHEET_COLUMNS) * (font.cell.height + 1));
  // writePng still checks libpng's own width and height limits.
  return writePng(sheet, path);
}
