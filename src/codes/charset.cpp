// Character sets: telling them apart, and Unicode to Shift_JIS by the generated table.
#include "codes/charset.h"

#include <algorithm>

#include "codes/unicode_table.h"

Charset charsetOfRegistry(std::string_view registry) {
  constexpr std::string_view UNICODE_REGISTRY = "ISO10646";
  if (registry.size() < UNICODE_REGISTRY.size()) return Charset::JisX0208;
  for (std::size_t i = 0; i < UNICODE_REGISTRY.size(); ++i) {
    const char c = registry[i];
    if ((c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c) != UNICODE_REGISTRY[i]) return Charset::JisX0208;
  }
  return Charset::Unicode;
}

std::int32_t unicodeToShiftJis(std::int32_t codePoint) {
  const UnicodeToShiftJis* end = UNICODE_TO_SHIFT_JIS + UNICODE_TO_SHIFT_JIS_SIZE;
  const UnicodeToShiftJis* found = std::lower_bound(
      UNICODE_TO_SHIFT_JIS, end, codePoint,
      [](const UnicodeToShiftJis& entry, std::int32_t value) { return static_cast<std::int64_t>(entry.codePoint) < value; });
  if (found == end || static_cast<std::int64_t>(found->codePoint) != codePoint) return NO_CODE;
  return found->shiftJis;
}
