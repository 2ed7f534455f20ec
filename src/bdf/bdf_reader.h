// Reads a BDF font in JIS X 0208, Unicode or a single-byte set: its cell, and each glyph's code,
// box and rows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/message_sink.h"
#include "bdf/line_source.h"
#include "codes/charset.h"
#include "font/font_types.h"
#include "font/glyph_list.h"

// What the output can hold, and which glyphs to keep.
//
// A JIS X 0208 font read whole keeps its glyphs in input order. A Unicode or single-byte font,
// or a font cut to a set of codes, is laid out by code: a glyph whose code an earlier glyph
// holds is left out.
struct BdfReadOptions {
  // Bitmaps are kept only for a cell of 1..largestCell pixels each way.
  std::int32_t largestCell = 0;
  // In input order, a font that needs more blocks of consecutive codes than this is certain to
  // be refused: from then on its glyphs are only counted, so memory stays small however long the
  // input runs. 0: no limit.
  std::size_t inputOrderBlockLimit = 0;
  // The character set of the ENCODING values; none: as the font declares it.
  std::optional<Charset> charset;
  // When given (65536 entries), only glyphs whose Shift_JIS code is set are kept.
  const std::vector<bool>* onlyCodes = nullptr;
};

// What a run keeps of a BDF font once it is read.
struct BdfFont {
  bool sawFontBox = false;  // a FONTBOUNDINGBOX line set the cell
  FontBox cell;
  // How the ENCODING values were read: the option, else the CHARSET_REGISTRY property, else the
  // registry field of the FONT line's name, else JIS X 0208.
  Charset charset = Charset::JisX0208;
  // The glyphs are to be laid out by code, not in input order (see BdfReadOptions).
  bool layoutByCode = false;
  // Every glyph kept, in input order, under its code in the file (Shift_JIS, or the byte). A glyph whose ENDCHAR is missing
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
  // Glyphs left out because their ENCODING has no Shift_JIS code, and the first such value.
  std::int64_t skippedNoCode = 0;
  std::int32_t firstSkippedEncoding = 0;
  // In a layout by code: glyphs left out because an earlier glyph has their code, and the first
  // such ENCODING value.
  std::int64_t skippedRepeated = 0;
  std::int32_t firstRepeatedEncoding = 0;
  // Glyphs with a code of their own that the code set of the options left out.
  std::int64_t notSelected = 0;
  // A code set was given for a single-byte font: reading stopped at its first glyph.
  bool onlyForSingleByte = false;
};

// Reads every line of the input with a state machine (properties and cell; then per glyph
// ENCODING, BBX, BITMAP, rows up to ENDCHAR), printing the cell size, a progress line per kept
// glyph and a line per kept glyph whose box differs from the cell.
BdfFont readBdfFont(LineSource& input, const BdfReadOptions& options, MessageSink& out);
