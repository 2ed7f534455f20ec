// JIS X 0208 to Shift_JIS: two JIS rows share one lead byte; odd rows take the low trail bytes.
#include "codes/jis_to_sjis.h"

std::int32_t jisToShiftJis(std::int32_t jisCode) {
  // Unsigned 32-bit throughout, so values outside the grid wrap the same way on every compiler.
  const auto code = static_cast<std::uint32_t>(jisCode);
  std::uint32_t hi = (code >> 8) & 0xFF;
  std::uint32_t lo = code & 0xFF;
  lo += (hi & 1) ? 0x1F : 0x7D;
  if (lo >= 0x7F) ++lo;  // trail byte 7F does not exist in Shift_JIS
  hi = ((hi - 0x21) >> 1) + 0x81;
  if (hi > 0x9F) hi += 0x40;  // lead bytes A0..DF belong to single-byte katakana
  // Below 0x20000 whatever the input, so the result always fits and stays positive.
  return static_cast<std::int32_t>((hi << 8) | lo);
}
