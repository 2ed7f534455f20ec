// Converts a JIS X 0208 code to its Shift_JIS code.
#pragma once
#include <cstdint>

// What a value that is no character of the character set converts to.
constexpr std::int32_t NO_CODE = -1;

// Row byte high, cell byte low in; lead byte high, trail byte low out. A value that is no cell of
// the 94 x 94 grid (either byte outside 21..7E, or anything above FFFF or below 0) has no
// Shift_JIS code: NO_CODE.
std::int32_t jisToShiftJis(std::int32_t jisCode);
