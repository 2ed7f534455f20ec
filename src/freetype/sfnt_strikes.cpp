// Reading an sfnt font's bitmap location table (CBLC, EBLC, bloc): its strikes, their index
// subtables, and the glyphs each lists.
#include "freetype/sfnt_strikes.h"

#include <algorithm>

namespace {

constexpr std::uint32_t tagOf(const char (&name)[5]) {
  return static_cast<std::uint32_t>(name[0]) << 24 | static_cast<std::uint32_t>(name[1]) << 16 |
         static_cast<std::uint32_t>(name[2]) << 8 | static_cast<std::uint32_t>(name[3]);
}

// A big-endian number of `bytes` bytes at `at` in the table; 0 past its end.
std::uint32_t bigEndianAt(std::span<const std::uint8_t> table, std::size_t at, int bytes) {
  if (at > table.size() || table.size() - at < static_cast<std::size_t>(bytes)) return 0;
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | table[at + static_cast<std::size_t>(i)];
  return value;
}

}  // namespace

std::vector<std::uint8_t> bitmapLocations(const std::function<std::vector<std::uint8_t>(std::uint32_t tag)>& table) {
  for (const std::uint32_t tag : {tagOf("CBLC"), tagOf("EBLC"), tagOf("bloc")})
    if (std::vector<std::uint8_t> found = table(tag); !found.empty()) return found;
  return {};
}

// In formats 1 and 3 the range gives every glyph an image of some length (two equal offsets:
// none); formats 4 and 5 list the glyphs they have; format 2 has every glyph of its range, of one
// size. The header is the version and the strike count; each strike's record is 48 bytes, its
// first field the offset of its subtables' array, its third their count; an array entry is the
// first and last glyph and the subtable's offset from the array.
bool strikeHasBitmap(std::span<const std::uint8_t> table, std::size_t strike, std::uint32_t glyph) {
  constexpr std::size_t HEADER = 8, STRIKE_RECORD = 48, ARRAY_ENTRY = 8, SUBTABLE_HEADER = 8;
  const std::size_t record = HEADER + strike * STRIKE_RECORD;
  const std::size_t array = bigEndianAt(table, record, 4);
  const std::size_t subtables = std::min<std::size_t>(bigEndianAt(table, record + 8, 4), table.size() / ARRAY_ENTRY);
  for (std::size_t i = 0; i < subtables; ++i) {
    const std::size_t entry = array + i * ARRAY_ENTRY;
    const std::uint32_t first = bigEndianAt(table, entry, 2), last = bigEndianAt(table, entry + 2, 2);
    if (glyph < first || glyph > last) continue;
    const std::size_t subtable = array + bigEndianAt(table, entry + 4, 4);
    const std::size_t data = subtable + SUBTABLE_HEADER;
    const std::size_t k = glyph - first;
    switch (bigEndianAt(table, subtable, 2)) {
      case 1:
        return bigEndianAt(table, data + 4 * k, 4) != bigEndianAt(table, data + 4 * k + 4, 4);
      case 3:
        return bigEndianAt(table, data + 2 * k, 2) != bigEndianAt(table, data + 2 * k + 2, 2);
      case 4:  // a count, then (glyph, offset) pairs
        for (std::size_t n = 0, count = bigEndianAt(table, data, 4); n < count && data + 4 + 4 * n < table.size(); ++n)
          if (bigEndianAt(table, data + 4 + 4 * n, 2) == glyph) return true;
        return false;
      case 5:  // the image size and big metrics (12 bytes), a count, then the glyphs
        for (std::size_t n = 0, count = bigEndianAt(table, data + 12, 4); n < count && data + 16 + 2 * n < table.size(); ++n)
          if (bigEndianAt(table, data + 16 + 2 * n, 2) == glyph) return true;
        return false;
      default:  // 2: every glyph of the range, of one size
        return true;
    }
  }
  return false;
}
