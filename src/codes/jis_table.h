// The Unicode code points of the JIS X 0208 cells, generated from glibc's iconv by
// tools/make_jis_table.cpp.
#pragma once
#include <cstddef>
#include <cstdint>

// A cell (row byte high, cell byte low) and the code point iconv gives for its Shift_JIS bytes
// in CP932 and in SHIFT_JIS; 0 where that codec has none.
struct JisCellCodePoints {
  std::uint16_t cell;
  std::uint16_t cp932;
  std::uint16_t shiftJis;
};

// The 6879 characters of JIS X 0208, and the NEC rows (13, 89..92) that only CP932 knows.
constexpr std::size_t JIS_CELL_CODE_POINTS_SIZE = 7336;

// In cell order.
extern const JisCellCodePoints JIS_CELL_CODE_POINTS[JIS_CELL_CODE_POINTS_SIZE];
