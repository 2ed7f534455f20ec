// Reads a JIS X 0208 BDF font: its cell, and each glyph's code, box and rows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/message_sink.h"
#include "bdf/line_source.h"
#include "font/font_types.h"
#include "font/glyph_list.h"

// What the output can hold. A font beyond it is certain to be refused, so its glyphs are only
// counted, not stored: memory stays small however long the input runs.
struct BdfReadOptions {
  // Bitmaps are kept only for a cell of 1..largestCell pixels each way.
  std::int32_t largestCell = 0;
  // When the glyphs in input order need more blocks of consecutive codes than this; 0: no limit.
  std::size_t inputOrderBlockLimit = 0;
};

// What a run keeps of a BDF font once it is read.
struct BdfFont {
  bool sawFontBox = false;  // a FONTBOUNDINGBOX line set the cell
  FontBox cell;
  // Every glyph kept, in input order, under its Shift_JIS code. A glyph whose ENDCHAR is missing
  // is kept when the next glyph or the end of the font begins.
  GlyphList glyphs;
  // The code of a glyph that the input ended inside; it is not in `glyphs`.
  std::optional<std::int32_t> unfinishedGlyphCode;
  // Blocks of consecutive codes, in input order, over every code read (the unfinished glyph's
  // too); counted even when the glyph list stops storing.
  std::size_t inputOrderBlockCount = 0;
  // A STARTFONT line was read, and the input ends without an ENDFONT line.
  bool cutShort = false;
  // The number on the CHARS line, when there is one.
  std::optional<std::int32_t> charsCount;
  // Glyphs started by an ENCODING line, kept or left out.
  std::int64_t glyphsInInput = 0;
  // Glyphs left out because their ENCODING is no cell of JIS X 0208, and the first such value.
  std::int64_t skippedNoCode = 0;
  std::int32_t firstSkippedEncoding = 0;
};

// Reads every line of the input with a state machine (cell; then per glyph ENCODING, BBX,
// BITMAP, rows up to ENDCHAR), printing the cell size, a progress line per glyph and a line per
// glyph whose box differs from the cell.
BdfFont readBdfFont(LineSource& input, const BdfReadOptions& options, MessageSink& out);
