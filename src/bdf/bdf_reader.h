// Reads a JIS X 0208 BDF font: its cell, and each glyph's code, box and rows.
#pragma once
#include <cstdint>
#include <optional>

#include "base/message_sink.h"
#include "bdf/line_source.h"
#include "font/font_types.h"
#include "font/glyph_list.h"

struct BdfReadOptions {
  // Bitmaps are kept only for a cell of 1..largestCell pixels each way, the most that the
  // output can hold; of a larger cell only the codes are kept, for the messages.
  std::int32_t largestCell = 0;
};

// What a run keeps of a BDF font once it is read.
struct BdfFont {
  bool sawFontBox = false;  // a FONTBOUNDINGBOX line set the cell
  FontBox cell;
  // Every glyph that reached its ENDCHAR line, in input order, under its Shift_JIS code.
  GlyphList glyphs;
  // The code of a glyph that the input ended inside, before its ENDCHAR; it is not in `glyphs`.
  std::optional<std::int32_t> unfinishedGlyphCode;
};

// Reads every line of the input with a five-state machine (cell, ENCODING, BBX, BITMAP, rows to
// ENDCHAR), printing the cell size, a progress line per glyph and a line per glyph whose box
// differs from the cell.
BdfFont readBdfFont(LineSource& input, const BdfReadOptions& options, MessageSink& out);
