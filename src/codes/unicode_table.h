// Unicode code points and their two-byte CP932 codes, generated from glibc's iconv by
// tools/make_unicode_table.cpp.
#pragma once
#include <cstddef>
#include <cstdint>

struct UnicodeToShiftJis {
  std::uint32_t codePoint;
  std::uint16_t shiftJis;
};

// The 6879 characters of JIS X 0208 (the six whose Unicode spelling differs between JIS and
// Windows under both spellings) and the NEC and IBM rows of CP932: 9213 code points, 9206 codes.
constexpr std::size_t UNICODE_TO_SHIFT_JIS_SIZE = 9213;

// In code point order.
extern const UnicodeToShiftJis UNICODE_TO_SHIFT_JIS[UNICODE_TO_SHIFT_JIS_SIZE];
