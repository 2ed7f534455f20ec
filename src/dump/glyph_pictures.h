// Pictures of glyphs: one grayscale canvas, shown as text for a terminal or written as a PNG.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/status.h"
#include "fontx/fontx_reader.h"

// Black on white, one byte a pixel, rows top to bottom.
struct Picture {
  static constexpr std::uint8_t INK = 0;
  static constexpr std::uint8_t PAPER = 255;

  Picture(int width, int height);
  bool inked(int x, int y) const { return pixels[index(x, y)] == INK; }
  void ink(int x, int y) { pixels[index(x, y)] = INK; }
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
  }

  int width;
  int height;
  std::vector<std::uint8_t> pixels;
};

// The largest picture drawn, 100 million pixels: 100 MB in memory, and as much again as text.
constexpr std::uint64_t MAX_PICTURE_PIXELS = 100'000'000;

// Ok for a picture of at most MAX_PICTURE_PIXELS; else its size, in words, for a message.
Status checkPictureSize(std::uint64_t width, std::uint64_t height);

// Inks the glyph's set pixels with its top left corner at (left, top).
void placeGlyph(Picture& picture, const std::uint8_t* bitmap, const FontBox& cell, int left, int top);

// One line a pixel row, '#' for ink and '.' for paper, each line ending in '\n'.
std::string pictureAsText(const Picture& picture);

// Ok when libpng writes a picture of this size (1 to PNG_USER_WIDTH_MAX wide, 1 to
// PNG_USER_HEIGHT_MAX high); else its size and those limits, in words, for a message.
Status checkPngSize(int width, int height);

// The picture as an 8-bit grayscale PNG at `path`, replacing what is there only once the whole
// PNG is written; a picture libpng cannot hold is refused before the file is touched.
Status writePng(const Picture& picture, const std::string& path);

// One glyph as text.
std::string drawGlyph(const std::uint8_t* bitmap, const FontBox& cell);

// Glyphs a row in the contact sheet.
constexpr int SHEET_COLUMNS = 32;

// Every glyph of the font, in code order, SHEET_COLUMNS a row with a one-pixel gap between them,
// black on white, as a PNG at `path`; refused above MAX_PICTURE_PIXELS.
Status writeContactSheet(const FontxContents& font, const std::string& path);
