// The bitmap location tables of an sfnt font's strikes, on tables made here byte by byte: which
// table is read, and which glyphs a strike has a bitmap for in each index subtable format.
#include "freetype/sfnt_strikes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

std::uint32_t tag(const std::string& name) {
  return std::uint32_t{static_cast<unsigned char>(name[0])} << 24 | std::uint32_t{static_cast<unsigned char>(name[1])} << 16 |
         std::uint32_t{static_cast<unsigned char>(name[2])} << 8 | std::uint32_t{static_cast<unsigned char>(name[3])};
}

// Big-endian numbers appended to a table, and patched in where they were left open.
struct Bytes {
  std::vector<std::uint8_t> data;
  std::size_t size() const { return data.size(); }
  void u16(std::uint32_t value) {
    data.push_back(static_cast<std::uint8_t>(value >> 8));
    data.push_back(static_cast<std::uint8_t>(value));
  }
  void u32(std::uint32_t value) {
    u16(value >> 16);
    u16(value & 0xFFFF);
  }
  void zeros(std::size_t count) { data.insert(data.end(), count, 0); }
  void patch32(std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) data[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  }
};

// An index subtable: its glyph range, its format, and what follows its 8-byte header.
struct Subtable {
  std::uint32_t first;
  std::uint32_t last;
  std::uint32_t format;
  std::vector<std::uint32_t> words;  // 32-bit numbers in format 1, 16-bit ones in the others
  std::vector<bool> wide;            // per word, when the format mixes sizes (4 and 5)
};

// A location table of the given strikes, each a list of subtables. The header is the version
// and the strike count; a strike record is 48 bytes: the offset of its subtable array, the array's
// size, the subtable count, then metrics the reader does not look at. An array entry is the first
// and last glyph and the subtable's offset from the array's start.
std::vector<std::uint8_t> locationTable(const std::vector<std::vector<Subtable>>& strikes) {
  Bytes table;
  table.u32(0x00020000);
  table.u32(static_cast<std::uint32_t>(strikes.size()));
  std::vector<std::size_t> records;
  for (const auto& subtables : strikes) {
    records.push_back(table.size());
    table.u32(0);  // the array's offset, patched below
    table.u32(0);
    table.u32(static_cast<std::uint32_t>(subtables.size()));
    table.zeros(48 - 12);
  }
  for (std::size_t s = 0; s < strikes.size(); ++s) {
    const std::size_t array = table.size();
    table.patch32(records[s], static_cast<std::uint32_t>(array));
    std::vector<std::size_t> entries;
    for (const Subtable& subtable : strikes[s]) {
      table.u16(subtable.first);
      table.u16(subtable.last);
      entries.push_back(table.size());
      table.u32(0);  // the subtable's offset, patched below
    }
    for (std::size_t i = 0; i < strikes[s].size(); ++i) {
      const Subtable& subtable = strikes[s][i];
      table.patch32(entries[i], static_cast<std::uint32_t>(table.size() - array));
      table.u16(subtable.format);
      table.u16(1);  // image format
      table.u32(0);  // image data offset
      for (std::size_t w = 0; w < subtable.words.size(); ++w) {
        const bool wide = subtable.format == 1 || (w < subtable.wide.size() && subtable.wide[w]);
        if (wide)
          table.u32(subtable.words[w]);
        else
          table.u16(subtable.words[w]);
      }
    }
  }
  return table.data;
}

// Format 1: 32-bit offsets, one a glyph and one after the last; format 3: the same, 16-bit.
// Format 4: a 32-bit count, then (glyph, 16-bit offset) pairs and one more. Format 5: the image
// size (32 bits), big metrics (8 bytes), a 32-bit count, then the glyphs. Format 2: the image size
// and big metrics, every glyph of its range.
const std::vector<Subtable> FIRST_STRIKE = {
    {10, 12, 1, {0, 16, 16, 40}, {}},                                      // 11: no image
    {20, 22, 3, {5, 5, 9, 9}, {}},                                         // 20 and 22: none
    {30, 40, 4, {2, 31, 0, 35, 8, 0, 16}, {true}},                         // 31 and 35
    {50, 60, 5, {64, 0, 0, 0, 0, 2, 52, 58}, {true, false, false, false, false, true}},  // 52 and 58
    {70, 71, 2, {64, 0, 0, 0, 0}, {true}},                                 // both
    {11, 11, 2, {64, 0, 0, 0, 0}, {true}},                                 // after 10..12: not looked at
};
const std::vector<Subtable> SECOND_STRIKE = {{10, 10, 1, {8, 8}, {}}, {12, 12, 3, {0, 4}, {}}};

TEST(SfntStrikes, EachFormatTellsWhichGlyphsHaveABitmap) {
  const std::vector<std::uint8_t> table = locationTable({FIRST_STRIKE, SECOND_STRIKE});
  struct Case {
    std::size_t strike;
    std::uint32_t glyph;
    bool has;
  };
  const Case cases[] = {
      {0, 10, true},  {0, 11, false}, {0, 12, true},                   // format 1
      {0, 20, false}, {0, 21, true},  {0, 22, false},                  // format 3
      {0, 30, false}, {0, 31, true},  {0, 33, false}, {0, 35, true},  {0, 40, false},  // format 4
      {0, 50, false}, {0, 52, true},  {0, 55, false}, {0, 58, true},  {0, 60, false},  // format 5
      {0, 70, true},  {0, 71, true},                                   // format 2
      {0, 0, false},  {0, 15, false}, {0, 65, false}, {0, 72, false}, {0, 0xFFFF, false},  // outside every range
      {1, 10, false}, {1, 11, false}, {1, 12, true},                   // the second strike's own subtables
  };
  for (const Case& c : cases)
    EXPECT_EQ(strikeHasBitmap(table, c.strike, c.glyph), c.has) << "strike " << c.strike << ", glyph " << c.glyph;
}

// Cut short, a table reads as 0 past its end: a subtable or a list the cut leaves out has no
// glyphs, and nothing is read beyond the bytes given (each cut is a buffer of its own size).
TEST(SfntStrikes, ATableCutShortIsNotReadPastItsEnd) {
  const std::vector<std::uint8_t> whole = locationTable({FIRST_STRIKE});
  const auto cut = [&](std::size_t size) {
    return std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
  };
  // Nothing, the header alone, the strike's record alone.
  for (const std::size_t size : {std::size_t{0}, std::size_t{4}, std::size_t{8}, std::size_t{8 + 48}}) {
    const std::vector<std::uint8_t> table = cut(size);
    for (const std::uint32_t glyph : {10u, 21u, 31u, 52u, 70u})
      EXPECT_FALSE(strikeHasBitmap(table, 0, glyph)) << size << " bytes, glyph " << glyph;
  }
  // The two format-2 subtables (20 bytes each) end the table; glyph 58 ends the format-5 list.
  const std::size_t afterFormat5 = whole.size() - 2 * 20;
  const std::vector<std::uint8_t> withoutLastGlyph = cut(afterFormat5 - 2);
  EXPECT_TRUE(strikeHasBitmap(withoutLastGlyph, 0, 52));
  EXPECT_FALSE(strikeHasBitmap(withoutLastGlyph, 0, 58));
  EXPECT_TRUE(strikeHasBitmap(cut(afterFormat5), 0, 58));
  // At every length, a glyph outside every range of the whole table has no bitmap either.
  const auto inSomeRange = [](std::uint32_t glyph) {
    for (const Subtable& subtable : FIRST_STRIKE)
      if (glyph >= subtable.first && glyph <= subtable.last) return true;
    return false;
  };
  for (std::size_t size = 0; size <= whole.size(); ++size) {
    const std::vector<std::uint8_t> table = cut(size);
    for (std::uint32_t glyph = 1; glyph < 80; ++glyph)
      if (!inSomeRange(glyph)) {
        EXPECT_FALSE(strikeHasBitmap(table, 0, glyph)) << size << " bytes, glyph " << glyph;
      }
  }
}

// CBLC, else EBLC, else Apple's bloc; none of them (an sbix font), nothing.
TEST(SfntStrikes, TheLocationTableIsCblcElseEblcElseBloc) {
  const std::vector<std::uint8_t> cblc = {1}, eblc = {2}, bloc = {3}, sbix = {4};
  struct Case {
    std::map<std::string, std::vector<std::uint8_t>> tables;
    std::vector<std::uint8_t> read;
  };
  const Case cases[] = {
      {{{"CBLC", cblc}, {"EBLC", eblc}, {"bloc", bloc}}, cblc},
      {{{"EBLC", eblc}, {"bloc", bloc}}, eblc},
      {{{"CBLC", {}}, {"bloc", bloc}}, bloc},
      {{{"sbix", sbix}, {"BLOC", bloc}, {"eblc", eblc}}, {}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::map<std::uint32_t, std::vector<std::uint8_t>> byTag;
    for (const auto& [name, table] : c.tables) byTag[tag(name)] = table;
    const auto read = bitmapLocations([&](std::uint32_t wanted) {
      const auto found = byTag.find(wanted);
      return found == byTag.end() ? std::vector<std::uint8_t>{} : found->second;
    });
    EXPECT_EQ(read, c.read) << c.tables.size();
  }
}

}  // namespace
