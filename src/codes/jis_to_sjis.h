// Converts a JIS X 0208 code to its Shift_JIS code.
#pragma once
#include <cstdint>

// Row byte high, cell byte low in; lead byte high, trail byte low out. Any value is accepted:
// one outside the JIS grid yields a number that is no Shift_JIS code (possibly above FFFF), never
// zero and never negative.
std::int32_t jisToShiftJis(std::int32_t jisCode);
