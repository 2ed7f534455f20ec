// What a font source tells the conversion: the cell, the character set the font declares, and
// each glyph's own value with its rows. A source knows its format and nothing else.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "font/font_types.h"

// What the receiver wants done with a glyph that begins.
struct GlyphPlace {
  enum class Action {
    Decode,    // decode the glyph's rows into `rows`
    LeaveOut,  // pass over the glyph's rows: it is not kept
    Stop,      // read no further: the run will end without this font
  };
  Action action = Action::Decode;
  // The glyph's bitmap, all zero, glyphSize() of the cell; rows past it are dropped. Empty when
  // the glyph is kept but its bitmap is not: the font is certain to be refused.
  std::span<std::uint8_t> rows;
};

// The facts a source knows once its input has ended.
struct FontEnd {
  // The input ended inside a glyph, after beginGlyph() and before its endGlyph().
  bool insideGlyph = false;
  // The input ends before the font says it ends (a BDF font without its ENDFONT line).
  bool cutShort = false;
  // How many glyphs the font says it holds (BDF's CHARS), when it says so.
  std::optional<std::int32_t> declaredGlyphCount;
};

// The calls come in this order: takeCell() at most once; takeCharsetEncoding() at most once and
// takeRegistry() once, before the first
// glyph (or at the end, for a font without glyphs); then per glyph beginGlyph(), takeGlyphBox()
// at most once and before any rows, any number of boxDiffers(), endGlyph() when the glyph is
// complete; finally endFont().
class FontReceiver {
 public:
  virtual ~FontReceiver() = default;
  // The font's cell: every glyph is stored at this size.
  virtual void takeCell(const FontBox& cell) = 0;
  // The character set registry the font declares (such as "JISX0208.1983" or "ISO10646"), or
  // none when it declares nothing.
  virtual void takeRegistry(std::optional<std::string_view> registry) = 0;
  // The character set encoding the font declares beside its registry (the "1" of ISO8859-1),
  // when it declares one; before takeRegistry(). A receiver that needs only the registry ignores it.
  virtual void takeCharsetEncoding(std::string_view) {}
  // A glyph begins with its own value (a BDF ENCODING, a PCF encoding, a code point).
  virtual GlyphPlace beginGlyph(std::int32_t value) = 0;
  // The glyph's own box, when the source knows it, before its rows. Returns the place to decode
  // the rows into at the box's own size (rowBytes() of its width a row, its height in rows) when
  // the receiver places glyphs by their boxes itself; empty: decode them into beginGlyph()'s place,
  // at the cell's row size (what a receiver that does not place glyphs itself answers).
  virtual std::span<std::uint8_t> takeGlyphBox(const GlyphBox&) { return {}; }
  // The glyph being read is not drawn in the cell: its box differs, or a part of it is missing.
  virtual void boxDiffers() = 0;
  // The glyph being read is complete: its rows are in place.
  virtual void endGlyph() = 0;
  virtual void endFont(const FontEnd& end) = 0;
};
