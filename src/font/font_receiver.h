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

// A header property that says which character set the font's values are in, as the font gives
// it; the receiver decides what they add up to.
enum class CharsetProperty {
  Registry,  // CHARSET_REGISTRY, such as "JISX0208.1983" or "ISO10646"
  Encoding,  // CHARSET_ENCODING, beside the registry: the "1" of ISO8859-1
  FontName,  // the FONT name, an X logical font name whose fields may say both
};

// The calls come in this order: takeCell() at most once and takeCharsetProperty() any number of
// times, before the first glyph; then per glyph beginGlyph(), takeGlyphBox() at most once and
// before any rows, takeGlyphRow() for the rows when takeGlyphBox() asked for them, any number of
// boxDiffers(), endGlyph() when the glyph is complete; finally endFont().
class FontReceiver {
 public:
  virtual ~FontReceiver() = default;
  // The font's cell: every glyph is stored at this size.
  virtual void takeCell(const FontBox& cell) = 0;
  // A property of the header, its value without the quotes or spaces the format puts around it.
  virtual void takeCharsetProperty(CharsetProperty property, std::string_view value) = 0;
  // A glyph begins with its own value (a BDF ENCODING, a PCF encoding, a code point).
  virtual GlyphPlace beginGlyph(std::int32_t value) = 0;
  // The glyph's own box, when the source knows it, before its rows; the receiver compares it with
  // the cell. True when the receiver places glyphs by their boxes itself: the source then hands
  // it the rows one by one with takeGlyphRow(), at the box's own width; false: decode them into
  // beginGlyph()'s place, at the cell's row size.
  virtual bool takeGlyphBox(const GlyphBox& box) = 0;
  // Row `row` of the box (0 at its top), most significant bit leftmost: rowBytes() of the box's
  // width at most, the bytes past `bits` 0. The receiver keeps what it needs before returning,
  // so a source may hand every row from one buffer, and a row of any width costs it no memory.
  virtual void takeGlyphRow(std::int32_t row, std::span<const std::uint8_t> bits) = 0;
  // The glyph being read is not drawn in the cell: a part of it is missing (a BDF glyph without
  // its BBX or BITMAP line).
  virtual void boxDiffers() = 0;
  // The glyph being read is complete: its rows are in place.
  virtual void endGlyph() = 0;
  // A line outside the glyphs that says something of the whole font (a BDF STARTFONT, CHARS or
  // ENDFONT line), which the source keeps for endFont().
  virtual void fontLine() {}
  virtual void endFont(const FontEnd& end) = 0;
};
