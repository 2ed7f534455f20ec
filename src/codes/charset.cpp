// Character sets: telling them apart, and Unicode to Shift_JIS by the generated table.
#include "codes/charset.h"

#include <cstddef>
#include <memory>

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

namespace {

// Every code point of the table lies in the Basic Multilingual Plane: a direct table of its
// 65536 code points (128 KiB, made at the first call) answers with one load, where a search of
// the list would cost a dozen unpredictable branches a glyph.
constexpr std::size_t BMP_SIZE = 0x10000;

const std::uint16_t* shiftJisByCodePoint() {
  static const std::unique_ptr<std::uint16_t[]> table = [] {
    auto codes = std::make_unique<std::uint16_t[]>(BMP_SIZE);  // 0: no code
    // (The test against iconv would show an entry beyond the plane as a code point without code.)
    for (const UnicodeToShiftJis& entry : UNICODE_TO_SHIFT_JIS)
      if (entry.codePoint < BMP_SIZE) codes[entry.codePoint] = entry.shiftJis;
    return codes;
  }();
  return table.get();
}

}  // namespace

std::int32_t unicodeToShiftJis(std::int32_t codePoint) {
  if (codePoint < 0 || static_cast<std::size_t>(codePoint) >= BMP_SIZE) return NO_CODE;
  const std::uint16_t code = shiftJisByCodePoint()[codePoint];
  return code == 0 ? NO_CODE : code;
}
