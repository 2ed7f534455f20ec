// What an outline font source offers the conversion: a glyph for a code point, drawn at the
// pixel size, and where it stands against the baseline.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/status.h"

// One glyph drawn 1-bit: `rows` rows of `pitch` bytes, most significant bit leftmost. Pixel
// (i, j) stands `left + i` columns right of the origin; the top edge of row 0 is `top` rows above
// the baseline.
struct DrawnGlyph {
  std::int32_t width = 0;
  std::int32_t rows = 0;
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::size_t pitch = 0;
  std::vector<std::uint8_t> bits;
  // Taken from the font's bitmap strike of the size, not drawn from the outline.
  bool fromStrike = false;
  // The outline reaches farther than any cell (a glyph hundreds of times the size): drawn only
  // where a cell can show it, the rows from `top` down to as far below the baseline and the
  // columns a cell's width from the origin, so that time and memory go by the cell. Such a glyph
  // fits at no baseline.
  bool outsized = false;
};

class GlyphDrawer {
 public:
  virtual ~GlyphDrawer() = default;
  // True when the font maps the code point to a glyph.
  virtual bool hasGlyph(char32_t codePoint) const = 0;
  // Every code point the font maps to a glyph, ascending.
  virtual std::vector<char32_t> codePoints() const = 0;
  // For a code point that hasGlyph() accepts: true when its glyph cannot be drawn at the size,
  // the font having no outlines and its strike no bitmap for it.
  virtual bool strikeLacks(char32_t codePoint) const = 0;
  // Draws the glyph of a code point that hasGlyph() accepts.
  virtual Status draw(char32_t codePoint, DrawnGlyph& glyph) = 0;
  // True when the drawer holds the code point's glyph drawn already, so that draw() only copies
  // it: a caller need not keep a copy of its own.
  virtual bool holdsDrawn(char32_t /*codePoint*/) const { return false; }
  // The font's ascent in pixels at the size: its strike's, else from its horizontal header.
  virtual double ascentPixels() const = 0;
  // The size of the bitmap strike glyphs are taken from, when one is used.
  virtual std::optional<std::int32_t> strikeSize() const = 0;
  // Another drawer of the same font at the same size, that draws on a thread of its own.
  virtual Status openAnother(std::unique_ptr<GlyphDrawer>& other) const = 0;
};
