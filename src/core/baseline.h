// The baseline of a font drawn at a pixel size: one row for every glyph, so that the two files of
// a pair line up.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

// Where a glyph's ink lies: its topmost and bottommost inked rows, as rows above the baseline
// (the row just above the baseline is 0, the one below it -1).
struct InkRows {
  std::int32_t top = 0;
  std::int32_t bottom = 0;
};

// Of the baselines 0..height (rows of the cell above the baseline), the one at which the most
// glyphs' ink lies inside the cell; on a tie, the one nearest `ascent`, then the lower.
std::int32_t chooseBaseline(std::span<const InkRows> glyphs, std::int32_t height, double ascent);

// Every code point a Shift_JIS file of either kind could hold, in code point order: the two-byte
// CP932 ones, or the single-byte ones (ASCII's printable characters and half-width katakana).
std::vector<char32_t> shiftJisCodePoints(bool singleByte);

// The code points the baseline is measured over, in the order they are drawn: every one either
// Shift_JIS file could hold, the double-byte file's first.
std::vector<char32_t> baselineCandidates();
