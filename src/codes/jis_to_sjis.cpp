// JIS X 0208 to Shift_JIS: two JIS rows share one lead byte; odd rows take the low trail bytes.
#include "codes/jis_to_sjis.h"

namespace {

bool inGrid(std::int32_t byte) { return byte >= 0x21 && byte <= 0x7E; }

}  // namespace

std::int32_t jisToShiftJis(std::int32_t jisCode) {
  if (jisCode < 0 || jisCode > 0xFFFF || !inGrid(jisCode >> 8) || !inGrid(jisCode & 0xFF)) return NO_CODE;
  std::int32_t hi = jisCode >> 8;
  std::int32_t lo = jisCode & 0xFF;
  lo += (hi & 1) ? 0x1F : 0x7D;
  if (lo >= 0x7F) ++lo;  // trail byte 7F does not exist in Shift_JIS
  hi = ((hi - 0x21) >> 1) + 0x81;
  if (hi > 0x9F) hi += 0x40;  // lead bytes A0..DF belong to single-byte katakana
  return hi << 8 | lo;
}
