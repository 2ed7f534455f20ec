// Character sets: telling them apart, and Unicode to Shift_JIS by the generated table.
#include "codes/charset.h"

#include <cstddef>

#include "codes/unicode_table.h"

namespace {

// True when `text` begins with `prefix`, an upper-case name, in any case.
bool beginsWithName(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i];
    if ((c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<Charset> charsetOfRegistry(std::string_view registry) {
  if (beginsWithName(registry, "ISO10646")) return Charset::Unicode;
  for (std::string_view singleByte : {"JISX0201", "ISO8859", "ISO646"})
    if (beginsWithName(registry, singleByte)) return Charset::SingleByte;
  if (registry.size() == 5 && beginsWithName(registry, "ASCII")) return Charset::SingleByte;
  // A registry of nothing but blanks says as little as an empty one.
  const bool blank = registry.find_first_not_of(" \t") == std::string_view::npos;
  if (blank || beginsWithName(registry, "JISX0208") || beginsWithName(registry, "JISC6226")) return Charset::JisX0208;
  return std::nullopt;
}

namespace {

// Every code point of the table lies in the Basic Multilingual Plane: a direct table of its
// 65536 code points, filled at the first call, answers with one load, where a search of the list
// would cost a dozen unpredictable branches a glyph. Static and zero (no code), it takes memory
// only in the pages that the table's code points fall in.
constexpr std::size_t BMP_SIZE = 0x10000;

const std::uint16_t* shiftJisByCodePoint() {
  static std::uint16_t codes[BMP_SIZE];
  static const bool filled = [] {
    // (The test against iconv would show an entry beyond the plane as a code point without code.)
    for (const UnicodeToShiftJis& entry : UNICODE_TO_SHIFT_JIS)
      if (entry.codePoint < BMP_SIZE) codes[entry.codePoint] = entry.shiftJis;
    return true;
  }();
  static_cast<void>(filled);
  return codes;
}

}  // namespace

std::int32_t unicodeToShiftJis(std::int32_t codePoint) {
  if (codePoint < 0 || static_cast<std::size_t>(codePoint) >= BMP_SIZE) return NO_CODE;
  const std::uint16_t code = shiftJisByCodePoint()[codePoint];
  return code == 0 ? NO_CODE : code;
}
