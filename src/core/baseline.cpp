// Choosing the baseline by counting, for each candidate, the glyphs whose ink fits the cell.
#include "core/baseline.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
