// The conversion core, fed as a font source feeds it: each glyph's code, what is kept, left out
// and counted, the layout, and the facts that refuse a font.
#include "core/conversion.h"

#include <gtest/gtest.h>

#include <vector>

#include "fontx/fontx_format.h"
#include "test_support.h"

namespace {

// Feeds glyphs of an 8x1 cell, each with its value and the one byte of its row; records what each
// beginGlyph() answered.
struct Feed {
  Feed(const ConversionOptions& options, std::optional<std::string_view> registry, FontBox cell = {8, 1})
      : conversion(options, out) {
    conversion.takeCell(cell);
    conversion.takeRegistry(registry);
  }
  void glyph(std::int32_t value, std::uint8_t row) {
    const GlyphPlace place = conversion.beginGlyph(value);
    actions.push_back(place.action);
    if (place.action != GlyphPlace::Action::Decode) return;
    if (!place.rows.empty()) place.rows[0] = row;
    conversion.endGlyph();
  }
  StringSink out;
  Conversion conversion;
  std::vector<GlyphPlace::Action> actions;
};

using Action = GlyphPlace::Action;

TEST(Conversion, GivesEachValueItsCodeAndLeavesOutWhatHasNone) {
  struct Case {
    const char* name;
    std::optional<std::string_view> registry;
    std::vector<std::int32_t> values;
    std::vector<std::int32_t> kept;
    std::int64_t noCode;
    std::int64_t repeated;
  };
  const Case cases[] = {
      // あ is JIS 2422 and U+3042; both are 82a0 in Shift_JIS.
      {"JIS X 0208 in input order, repeats kept", std::nullopt, {0x2422, 0x2422, 0x7F21}, {0x82A0, 0x82A0}, 1, 0},
      {"Unicode by code, repeats left out", "ISO10646-1", {0x3042, 0x301C, 0xFF5E, 0x41}, {0x82A0, 0x8160}, 1, 1},
      {"single-byte", "JISX0201.1976-0", {0x41, 0x100, -1, 0x41}, {0x41}, 2, 1},
  };
  for (const Case& c : cases) {
    Feed feed({}, c.registry);
    for (std::int32_t value : c.values) feed.glyph(value, 0x5A);
    const ConvertedFont& font = feed.conversion.font();
    EXPECT_EQ(std::vector<std::int32_t>(font.glyphs.codes().begin(), font.glyphs.codes().end()), c.kept) << c.name;
    EXPECT_EQ(font.skippedNoCode, c.noCode) << c.name;
    EXPECT_EQ(font.skippedRepeated, c.repeated) << c.name;
    EXPECT_EQ(font.glyphsInInput, static_cast<std::int64_t>(c.values.size())) << c.name;
    for (std::size_t i = 0; i < font.glyphs.size(); ++i) EXPECT_EQ(font.glyphs.bitmap(i)[0], 0x5A) << c.name;
  }
}

TEST(Conversion, ACodeSetKeepsItsCodesAndStopsASingleByteFont) {
  std::vector<bool> only(1 << 16, false);
  only[0x82A0] = true;
  ConversionOptions options;
  options.onlyCodes = &only;
  Feed jis(options, "JISX0208.1983-0");
  jis.glyph(0x2422, 1);
  jis.glyph(0x2424, 2);
  EXPECT_TRUE(jis.conversion.font().layoutByCode);
  EXPECT_EQ(jis.conversion.font().glyphs.size(), 1u);
  EXPECT_EQ(jis.conversion.font().notSelected, 1);
  EXPECT_EQ(jis.actions, (std::vector<Action>{Action::Decode, Action::LeaveOut}));

  Feed single(options, "ISO8859-1");
  single.glyph(0x41, 1);
  EXPECT_EQ(single.actions, std::vector<Action>{Action::Stop});
  EXPECT_TRUE(single.conversion.font().codeSetForSingleByte);
}

TEST(Conversion, PrintsTheCellProgressAndABoxErrorOnceAGlyph) {
  Feed feed({}, std::nullopt);
  feed.conversion.beginGlyph(0x2121);
  feed.conversion.boxDiffers();
  feed.conversion.boxDiffers();
  feed.conversion.endGlyph();
  feed.glyph(0x2122, 0);
  EXPECT_EQ(feed.out.text(), "8x1\n8140                \r\nerror : 33088\n8141                \r");
}

// An unfinished glyph is no glyph of the file, but its code counts in the blocks; a font of more
// input-order blocks than a file holds stops storing; each refusal names its reason.
TEST(Conversion, RefusesWhatAFileCannotHold) {
  struct Case {
    const char* name;
    FontBox cell;
    int glyphs;       // in every other JIS cell, so each is a block of its own
    FontEnd end;
    std::string refusal;  // "" when the font fits
  };
  const Case cases[] = {
      {"fits", {8, 1}, 255, {}, ""},
      {"256 blocks", {8, 1}, 256, {}, "256 code blocks, but a FONTX2 file holds at most 255"},
      {"cell too wide", {256, 1}, 1, {}, "cell width 256 is outside 1..255"},
      {"cell too low", {8, 0}, 1, {}, "cell height 0 is outside 1..255"},
      {"unfinished glyph", {8, 1}, 2, {true, false, std::nullopt},
       "the code blocks hold 3 codes but 2 glyphs were read: a glyph has no ENDCHAR before the input ends"},
      {"cut short", {8, 1}, 2, {false, true, std::nullopt}, "the input ends before its ENDFONT line: it is cut short"},
  };
  for (const Case& c : cases) {
    Feed feed({}, std::nullopt, c.cell);
    for (int i = 0; i < c.glyphs; ++i) feed.glyph((0x21 + 2 * i / 94) << 8 | (0x21 + 2 * i % 94), 1);
    if (c.end.insideGlyph) static_cast<void>(feed.conversion.beginGlyph(0x7E7E));
    feed.conversion.endFont(c.end);
    const ConvertedFont& font = feed.conversion.font();
    const FontLayout layout = layoutOf(font);
    const std::size_t blocks = blockCountOf(font, layout);
    EXPECT_EQ(blocks, static_cast<std::size_t>(c.glyphs + (c.end.insideGlyph ? 1 : 0))) << c.name;
    EXPECT_EQ(font.glyphs.storing(), blocks <= FONTX_MAX_BLOCKS && cellFitsFontx(c.cell)) << c.name;
    EXPECT_EQ(checkFontFits(font, blocks).message(), c.refusal) << c.name;
  }
  ConvertedFont none;
  EXPECT_EQ(checkFontFits(none, 0).message(), "no FONTBOUNDINGBOX line, so no cell size: not a BDF font");
}

}  // namespace
