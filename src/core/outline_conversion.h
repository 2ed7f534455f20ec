// Converting an outline font at a pixel size: which code points each file holds, the baseline,
// and each glyph drawn and handed to the conversion.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "base/status.h"
#include "core/conversion.h"
#include "codes/device_codes.h"
#include "font/glyph_drawer.h"

struct OutlineSettings {
  std::int32_t size = 16;                 // the cell's height in pixels
  std::optional<std::int32_t> width;      // the cell's width: size, or half of it rounded up
  std::optional<std::int32_t> baseline;   // rows above the baseline: chosen by the glyphs
  bool singleByte = false;                // the single-byte companion file
  // Shift_JIS: the code points with a CP932 code (or JIS X 0201's). Unicode: every code point of
  // the font's map (below U+0100 for the single-byte file), each under itself.
  DeviceCoding coding = DeviceCoding::ShiftJis;
};

// The rows above the baseline that the glyphs of a converted outline font stand on: the baseline
// the rule chose, or the one asked for.
std::int32_t outlineBaselineOf(const ConvertedFont& font);

// Feeds the font to `conversion`, whose options must read values as Unicode code points (the
// double-byte file) or single bytes (--single-byte), in the settings' coding, and place glyphs by
// their boxes. The glyphs are the code points of the file's kind and coding that the font maps,
// in code point order; the baseline is chooseBaseline() over every glyph either Shift_JIS file
// could hold, whatever the coding. Fails when a glyph cannot be drawn.
Status convertOutlineFont(GlyphDrawer& drawer, const OutlineSettings& settings, Conversion& conversion);
