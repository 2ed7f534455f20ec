// Character sets: telling them apart, and Unicode to Shift_JIS by the generated table.
#include "codes/charset.h"

#include <cstddef>

#include "codes/jis_table.h"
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

bool isLatin1(std::string_view registry, std::optional<std::string_view> encoding) {
  const auto trimmed = [](std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::string_view();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
  };
  registry = trimmed(registry);
  if (registry.size() == 9 && beginsWithName(registry, "ISO8859-1")) return true;
  return registry.size() == 7 && beginsWithName(registry, "ISO8859") && encoding && trimmed(*encoding) == "1";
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

namespace {

constexpr std::int32_t GRID_FIRST = 0x21;
constexpr std::int32_t GRID_SIDE = 94;

// Where a cell of the 94 x 94 grid stands in a table of them, or -1.
std::int32_t gridIndex(std::int32_t jisCode) {
  const std::int32_t row = (jisCode >> 8) - GRID_FIRST;
  const std::int32_t cell = (jisCode & 0xFF) - GRID_FIRST;
  if (jisCode < 0 || jisCode > 0xFFFF || row < 0 || row >= GRID_SIDE || cell < 0 || cell >= GRID_SIDE) return -1;
  return row * GRID_SIDE + cell;
}

// The generated list by grid index, filled at the first call: one load a glyph, as above.
const JisCellCodePoints* codePointsByCell() {
  static JisCellCodePoints cells[GRID_SIDE * GRID_SIDE];
  static const bool filled = [] {
    for (const JisCellCodePoints& entry : JIS_CELL_CODE_POINTS) cells[gridIndex(entry.cell)] = entry;
    return true;
  }();
  static_cast<void>(filled);
  return cells;
}

}  // namespace

JisCodePoints jisToUnicode(std::int32_t jisCode) {
  const std::int32_t index = gridIndex(jisCode);
  if (index < 0) return {};
  const JisCellCodePoints& entry = codePointsByCell()[index];
  JisCodePoints points;
  if (entry.cp932 != 0) points.first = entry.cp932;
  if (entry.shiftJis != 0 && entry.shiftJis != entry.cp932) {
    if (points.first == NO_CODE)
      points.first = entry.shiftJis;
    else
      points.second = entry.shiftJis;
  }
  return points;
}
