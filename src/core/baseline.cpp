// The glyphs the baseline is measured over, and choosing it by counting, for each candidate
// baseline, the glyphs whose ink fits the cell.
#include "core/baseline.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "codes/unicode_table.h"

std::int32_t chooseBaseline(std::span<const InkRows> glyphs, std::int32_t height, double ascent) {
  // With B rows above the baseline, a row r above it lands on cell row B - 1 - r: a glyph fits
  // when B - 1 - top >= 0 and B - 1 - bottom <= height - 1, so B in [top + 1, bottom + height].
  std::vector<std::int64_t> starts(static_cast<std::size_t>(height) + 2, 0);
  for (const InkRows& ink : glyphs) {
    const std::int64_t low = std::max<std::int64_t>(std::int64_t{ink.top} + 1, 0);
    const std::int64_t high = std::min<std::int64_t>(std::int64_t{ink.bottom} + height, height);
    if (low > high) continue;
    ++starts[static_cast<std::size_t>(low)];
    --starts[static_cast<std::size_t>(high) + 1];
  }
  std::int32_t best = 0;
  std::int64_t bestCount = -1;
  std::int64_t count = 0;
  for (std::int32_t b = 0; b <= height; ++b) {
    count += starts[static_cast<std::size_t>(b)];
    const bool more = count > bestCount;
    const bool nearer = count == bestCount && std::fabs(b - ascent) < std::fabs(best - ascent);
    if (more || nearer) {
      best = b;
      bestCount = count;
    }
  }
  return best;
}

std::vector<char32_t> shiftJisCodePoints(bool singleByte) {
  std::vector<char32_t> points;
  if (singleByte) {
    for (char32_t c = 0x20; c <= 0x7E; ++c) points.push_back(c);
    for (char32_t c = 0xFF61; c <= 0xFF9F; ++c) points.push_back(c);
  } else {
    for (const UnicodeToShiftJis& entry : UNICODE_TO_SHIFT_JIS) points.push_back(entry.codePoint);
  }
  return points;
}

std::vector<char32_t> baselineCandidates() {
  std::vector<char32_t> points = shiftJisCodePoints(false);
  const std::vector<char32_t> singleBytes = shiftJisCodePoints(true);
  points.insert(points.end(), singleBytes.begin(), singleBytes.end());
  return points;
}
