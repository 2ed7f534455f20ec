// The conversion core, fed as a font source feeds it: each glyph's code, what is kept, left out
// and counted, the layout, and the facts that refuse a font.
#include "core/conversion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "fontx/fontx_format.h"
#include "test_support.h"

namespace {

// Feeds glyphs of an 8x1 cell, each with its value and the one byte of its row; records what each
// beginGlyph() answered.
struct Feed {
  Feed(const ConversionOptions& options, std::optional<std::string_view> registry, FontBox cell = {8, 1},
       std::optional<std::string_view> encoding = std::nullopt)
      : conversion(options, out) {
    conversion.takeCell(cell);
    if (encoding) conversion.takeCharsetProperty(CharsetProperty::Encoding, *encoding);
    if (registry) conversion.takeCharsetProperty(CharsetProperty::Registry, *registry);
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

// Why a file cannot hold the font, laid out as the converter lays it out; "" when it can.
std::string refusalOf(const ConvertedFont& font) { return checkFontFits(font, layoutOf(font)).message(); }

// Each glyph's row is its place in the input, counted from 1, so the rows kept show which glyph
// of a repeated code was kept. Only a kept glyph's code is printed.
TEST(Conversion, GivesEachValueItsCodeAndLeavesOutWhatHasNone) {
  struct Case {
    const char* name;
    std::optional<std::string_view> registry;
    std::vector<std::int32_t> values;
    std::vector<std::int32_t> kept;
    std::vector<std::uint8_t> keptRows;
    std::int64_t noCode;
    std::int32_t firstNoCode;
    std::int64_t repeated;
    std::int32_t firstRepeated;
    std::string printed;
  };
  const std::string p82a0 = "82a0                \r";
  const Case cases[] = {
      // あ is JIS 2422 and U+3042; both are 82a0 in Shift_JIS.
      {"JIS X 0208 in input order, repeats kept", std::nullopt, {0x2422, 0x2422, 0x7F21}, {0x82A0, 0x82A0}, {1, 2},
       1, 0x7F21, 0, 0, "8x1\n" + p82a0 + p82a0},
      {"Unicode by code, repeats left out", "ISO10646-1", {0x3042, 0x301C, 0xFF5E, 0x41}, {0x82A0, 0x8160}, {1, 2},
       1, 0x41, 1, 0xFF5E, "8x1\n" + p82a0 + "8160                \r"},
      // WAVE DASH and FULLWIDTH TILDE are both 8160: the first of them is kept.
      {"Unicode by code, the first glyph of a code kept", "ISO10646", {0x301C, 0xFF5E, 0x3042, 0x3044, 0x41},
       {0x8160, 0x82A0, 0x82A2}, {1, 3, 4}, 1, 0x41, 1, 0xFF5E,
       "8x1\n8160                \r" + p82a0 + "82a2                \r"},
      {"single-byte", "JISX0201.1976-0", {0x41, 0x100, -1, 0x41}, {0x41}, {1}, 2, 0x100, 1, 0x41,
       "8x1\n41                \r"},
  };
  for (const Case& c : cases) {
    Feed feed({}, c.registry);
    for (std::size_t i = 0; i < c.values.size(); ++i) feed.glyph(c.values[i], static_cast<std::uint8_t>(i + 1));
    const ConvertedFont& font = feed.conversion.font();
    EXPECT_EQ(std::vector<std::int32_t>(font.glyphs.codes().begin(), font.glyphs.codes().end()), c.kept) << c.name;
    std::vector<std::uint8_t> rows;
    for (std::size_t i = 0; i < font.glyphs.size(); ++i) rows.push_back(font.glyphs.bitmap(i)[0]);
    EXPECT_EQ(rows, c.keptRows) << c.name;
    EXPECT_EQ(font.skippedNoCode, c.noCode) << c.name;
    EXPECT_EQ(font.firstSkippedValue, c.firstNoCode) << c.name;
    EXPECT_EQ(font.skippedRepeated, c.repeated) << c.name;
    EXPECT_EQ(font.firstRepeatedValue, c.firstRepeated) << c.name;
    EXPECT_EQ(font.glyphsInInput, static_cast<std::int64_t>(c.values.size())) << c.name;
    EXPECT_EQ(feed.out.text(), c.printed) << c.name;
  }
}

// Of glyphs left out for a code an earlier glyph holds, the first is named: あ, い, あ, い names あ.
TEST(Conversion, NamesTheFirstRepeatedGlyph) {
  Feed feed({}, "ISO10646-1");
  for (const std::int32_t value : {0x3042, 0x3044, 0x3042, 0x3044}) feed.glyph(value, 1);
  EXPECT_EQ(feed.conversion.font().skippedRepeated, 2);
  EXPECT_EQ(feed.conversion.font().firstRepeatedValue, 0x3042);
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

  // A Unicode font by code: a code outside the set is not selected, one an earlier glyph holds is
  // repeated (WAVE DASH and FULLWIDTH TILDE are both 8160; 889F is in no glyph).
  std::vector<bool> set(1 << 16, false);
  set[0x82A2] = set[0x8160] = set[0x889F] = true;
  options.onlyCodes = &set;
  Feed unicode(options, "ISO10646");
  for (std::int32_t value : {0x301C, 0xFF5E, 0x3042, 0x3044, 0x41}) unicode.glyph(value, 1);
  const ConvertedFont& cut = unicode.conversion.font();
  EXPECT_EQ(std::vector<std::int32_t>(cut.glyphs.codes().begin(), cut.glyphs.codes().end()),
            (std::vector<std::int32_t>{0x8160, 0x82A2}));
  EXPECT_EQ(cut.notSelected, 1);
  EXPECT_EQ(cut.skippedRepeated, 1);
}

// Coded by code point: a Unicode font's own code points, above U+FFFF counted apart; a JIS cell
// under each code point of CP932 and SHIFT_JIS; a single-byte font's upper half only from
// Latin-1.
TEST(Conversion, CodesByCodePoint) {
  struct Case {
    const char* name;
    std::optional<std::string_view> registry;
    std::optional<std::string_view> encoding;
    std::vector<std::int32_t> values;
    std::vector<std::int32_t> kept;
    std::vector<std::int32_t> aliases;  // the alias codes, in input order
    std::int64_t noCode;
    std::int64_t repeated;
    std::int64_t above;          // above U+FFFF
    std::int32_t firstAbove;
    std::int64_t atNoGlyphCode;  // U+FFFF
    std::int64_t upperHalf;      // 80..FF of a font that is not Latin-1
    std::int32_t firstUpperHalf;
  };
  const Case cases[] = {
      // U+FFFE is the last code a file holds; U+FFFF, whose code stands for "no glyph", and
      // U+10000 up to U+10FFFF cannot; past U+10FFFF a value is no code point.
      {"Unicode", "ISO10646", "1",
       {0x3042, 0x1F600, 0x41, 0x20000, 0x3042, 0xE9, -5, 0xFFFF, 0xFFFE, 0x10000, 0x10FFFF, 0x110000},
       {0x3042, 0x41, 0xE9, 0xFFFE}, {}, 2, 1, 4, 0x1F600, 1, 0, 0},
      // あ, the wave dash (U+FF5E in CP932, U+301C in SHIFT_JIS), ¢ (U+FFE0 and U+00A2), a cell
      // of no code point, and the wave dash again.
      {"JIS X 0208", "JISX0208.1983", "0", {0x2422, 0x2141, 0x2171, 0x7F21, 0x2141},
       {0x3042, 0xFF5E, 0xFFE0}, {0x301C, 0xA2}, 1, 1, 0, 0, 0, 0, 0},
      {"Latin-1", "ISO8859", "1", {0x41, 0xE9, 0x100}, {0x41, 0xE9}, {}, 1, 0, 0, 0, 0, 0, 0},
      // DEL is the last of ASCII, kept from any single-byte font; 80 and FF, the ends of the
      // upper half, are left out with the rest of it.
      {"JIS X 0201", "JISX0201.1976", "0", {0x41, 0x7F, 0xB1, 0xDF, 0x80, 0xFF}, {0x41, 0x7F}, {}, 0, 0, 0, 0, 0, 4,
       0xB1},
  };
  for (const Case& c : cases) {
    ConversionOptions options;
    options.coding = DeviceCoding::Unicode;
    Feed feed(options, c.registry, {8, 1}, c.encoding);
    for (std::int32_t value : c.values) feed.glyph(value, static_cast<std::uint8_t>(value));
    const ConvertedFont& font = feed.conversion.font();
    EXPECT_TRUE(font.layoutByCode) << c.name;
    EXPECT_EQ(std::vector<std::int32_t>(font.glyphs.codes().begin(), font.glyphs.codes().end()), c.kept) << c.name;
    std::vector<std::int32_t> aliases;
    for (const CodeAlias& alias : font.aliases) aliases.push_back(alias.code);
    EXPECT_EQ(aliases, c.aliases) << c.name;
    EXPECT_EQ(font.skippedNoCode, c.noCode) << c.name;
    EXPECT_EQ(font.skippedRepeated, c.repeated) << c.name;
    EXPECT_EQ(font.aboveSixteenBits, c.above) << c.name;
    EXPECT_EQ(font.firstAboveSixteenBits, c.firstAbove) << c.name;
    EXPECT_EQ(font.noGlyphCodeLeftOut, c.atNoGlyphCode) << c.name;
    EXPECT_EQ(font.upperHalfLeftOut, c.upperHalf) << c.name;
    EXPECT_EQ(font.firstUpperHalfValue, c.firstUpperHalf) << c.name;
    EXPECT_EQ(refusalOf(font), "") << c.name;
  }
}

// A glyph under two code points is stored once and laid out at both, in code point order.
TEST(Conversion, AGlyphUnderTwoCodePointsStandsAtBoth) {
  ConversionOptions options;
  options.coding = DeviceCoding::Unicode;
  Feed feed(options, "JISX0208.1983");
  feed.glyph(0x2422, 0x11);  // あ U+3042
  feed.glyph(0x2141, 0x22);  // U+FF5E and U+301C
  const ConvertedFont& font = feed.conversion.font();
  ASSERT_EQ(font.glyphs.size(), 2u);
  const FontLayout layout = layoutOf(font);
  EXPECT_EQ(layout.blocks, (BlockTable{{0x301C, 0x301C}, {0x3042, 0x3042}, {0xFF5E, 0xFF5E}}));
  EXPECT_EQ(layout.glyphOrder, (std::vector<std::uint32_t>{1, 0, 1}));

  // Cut to a text of the wave dash's SHIFT_JIS spelling only, the glyph stands there alone.
  std::vector<bool> only(1 << 16, false);
  only[0x301C] = true;
  options.onlyCodes = &only;
  Feed cut(options, "JISX0208.1983");
  cut.glyph(0x2422, 0x11);
  cut.glyph(0x2141, 0x22);
  EXPECT_EQ(std::vector<std::int32_t>(cut.conversion.font().glyphs.codes().begin(),
                                      cut.conversion.font().glyphs.codes().end()),
            std::vector<std::int32_t>{0x301C});
  EXPECT_TRUE(cut.conversion.font().aliases.empty());
  EXPECT_EQ(cut.conversion.font().notSelected, 1);

  // Cut to the CP932 spelling only, the SHIFT_JIS one is left out.
  only[0x301C] = false;
  only[0xFF5E] = true;
  Feed cp932(options, "JISX0208.1983");
  cp932.glyph(0x2141, 0x22);
  EXPECT_EQ(std::vector<std::int32_t>(cp932.conversion.font().glyphs.codes().begin(),
                                      cp932.conversion.font().glyphs.codes().end()),
            std::vector<std::int32_t>{0xFF5E});
  EXPECT_TRUE(cp932.conversion.font().aliases.empty());
}

// A glyph whose first code point an earlier glyph holds stands under its other one alone: CP932
// gives U+FFE2 to both the NEC cell 7C7B and the cell 224C, whose SHIFT_JIS code point is U+00AC.
TEST(Conversion, AGlyphWhoseFirstCodePointIsTakenStandsUnderItsOther) {
  ConversionOptions options;
  options.coding = DeviceCoding::Unicode;
  Feed feed(options, "JISX0208.1983");
  feed.glyph(0x7C7B, 0x11);
  feed.glyph(0x224C, 0x22);
  const ConvertedFont& font = feed.conversion.font();
  EXPECT_EQ(std::vector<std::int32_t>(font.glyphs.codes().begin(), font.glyphs.codes().end()),
            (std::vector<std::int32_t>{0xFFE2, 0xAC}));
  EXPECT_TRUE(font.aliases.empty());
  EXPECT_EQ(font.skippedRepeated, 0);
  const FontLayout layout = layoutOf(font);
  EXPECT_EQ(layout.blocks, (BlockTable{{0xAC, 0xAC}, {0xFFE2, 0xFFE2}}));
  EXPECT_EQ(layout.glyphOrder, (std::vector<std::uint32_t>{1, 0}));
}

// A font whose every glyph is left out is refused, in words of the coding.
TEST(Conversion, NothingToKeepIsRefusedInTheCodingsWords) {
  ConversionOptions options;
  options.coding = DeviceCoding::Unicode;
  Feed above(options, "ISO10646");
  above.glyph(0x1F600, 1);
  above.glyph(0xFFFF, 1);
  EXPECT_EQ(refusalOf(above.conversion.font()), "none of its 2 glyphs has a code point below U+FFFF");
  Feed katakana(options, "JISX0201.1976");
  katakana.glyph(0xB1, 1);
  EXPECT_EQ(refusalOf(katakana.conversion.font()),
            "none of its 1 glyphs has a code point below U+0100 that a single-byte file holds");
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

// A conversion of a font's later glyphs is taken after this one's only when the result is what
// reading them here gives: refused, with nothing changed, when a later glyph was not drawn in the
// cell, when a glyph begun here has not ended, or when the cells differ.
TEST(Conversion, TakesALaterPartsGlyphsOnlyWhenTheyFollowAsTheyAre) {
  struct Case {
    const char* name;
    bool laterBoxDiffers;
    bool glyphOpenHere;
    FontBox laterCell;
    bool taken;
  };
  const Case cases[] = {
      {"they follow", false, false, {8, 1}, true},
      {"a later glyph not drawn in the cell", true, false, {8, 1}, false},
      {"a glyph begun here, not ended", false, true, {8, 1}, false},
      {"another cell", false, false, {8, 2}, false},
  };
  for (const Case& c : cases) {
    Feed first({}, std::nullopt);
    first.glyph(0x2121, 1);
    if (c.glyphOpenHere) first.conversion.beginGlyph(0x2122);
    Feed later({}, std::nullopt, c.laterCell);
    if (c.laterBoxDiffers) {
      later.conversion.beginGlyph(0x2123);
      later.conversion.boxDiffers();
      later.conversion.endGlyph();
    } else {
      later.glyph(0x2123, 3);
    }
    later.glyph(0x2124, 4);
    EXPECT_EQ(first.conversion.appendGlyphsOf(later.conversion), c.taken) << c.name;
    const ConvertedFont& font = first.conversion.font();
    const std::vector<std::int32_t> expected =
        c.taken ? std::vector<std::int32_t>{0x8140, 0x8142, 0x8143} : std::vector<std::int32_t>{0x8140};
    EXPECT_EQ(std::vector<std::int32_t>(font.glyphs.codes().begin(), font.glyphs.codes().end()), expected) << c.name;
    EXPECT_EQ(font.glyphsInInput, c.taken ? 3 : c.glyphOpenHere ? 2 : 1) << c.name;
  }
}

// Each glyph in every other JIS cell, a block of its own: the block count is told to another
// thread as each glyph is kept, and the count of two parts joined is the file's, one fewer when the
// later part's first code follows the earlier's last; past 255 blocks the glyphs are not stored.
TEST(Conversion, CountsBlocksAsGlyphsComeAndAcrossTheParts) {
  const auto everyOtherCell = [](int i) { return (0x21 + 2 * i / 94) << 8 | (0x21 + 2 * i % 94); };
  Feed first({}, std::nullopt);
  std::atomic<std::size_t> told{99};
  first.conversion.tellBlockCount(&told);
  EXPECT_EQ(told.load(), 0u);
  for (int i = 0; i < 200; ++i) first.glyph(everyOtherCell(i), 1);
  EXPECT_EQ(told.load(), 200u);
  first.conversion.tellBlockCount(nullptr);
  first.glyph(everyOtherCell(200), 1);
  EXPECT_EQ(told.load(), 200u);
  EXPECT_EQ(first.conversion.blockCount(), 201u);

  struct Case {
    const char* name;
    bool followsOn;  // the later part's first code is the one after the earlier's last
    int laterGlyphs;
    std::size_t blocks;
  };
  const Case cases[] = {
      {"as many as a file holds", false, 54, 255},
      {"one more", false, 55, 256},
      {"as many, the first code following on", true, 55, 255},
  };
  for (const Case& c : cases) {
    Feed earlier({}, std::nullopt);
    for (int i = 0; i < 201; ++i) earlier.glyph(everyOtherCell(i), 1);
    Feed later({}, std::nullopt);
    if (c.followsOn) later.glyph(everyOtherCell(200) + 1, 1);
    for (int i = c.followsOn ? 1 : 0; i < c.laterGlyphs; ++i) later.glyph(everyOtherCell(201 + i), 1);
    ASSERT_TRUE(earlier.conversion.appendGlyphsOf(later.conversion)) << c.name;
    EXPECT_EQ(earlier.conversion.blockCount(), c.blocks) << c.name;
    EXPECT_EQ(earlier.conversion.font().glyphs.storing(), c.blocks <= FONTX_MAX_BLOCKS) << c.name;
  }
}

// A glyph's own box is compared with the cell's size (its offsets do not matter): one of another
// width or height gets the box error line, once, whatever else is missing; with --place none.
TEST(Conversion, ComparesEachGlyphsBoxWithTheCell) {
  struct Case {
    const char* name;
    GlyphBox box;
    bool missingPart;  // a boxDiffers() besides
    bool place;
    bool error;
    FontBox cell = {8, 2};
  };
  const Case cases[] = {
      {"the cell's size, moved", {8, 2, 3, -4}, false, false, false},
      {"narrower", {7, 2, 0, 0}, false, false, true},
      {"taller", {8, 3, 0, 0}, false, false, true},
      {"another size and a part missing", {7, 2, 0, 0}, true, false, true},
      {"another size, placed", {7, 3, 0, 0}, false, true, false},
      {"half the width of a wider cell", {8, 2, 0, -2}, false, false, true, {16, 2}},
  };
  for (const Case& c : cases) {
    ConversionOptions options;
    options.place = c.place;
    Feed feed(options, std::nullopt, c.cell);
    feed.conversion.beginGlyph(0x2121);
    feed.conversion.takeGlyphBox(c.box);
    if (c.missingPart) feed.conversion.boxDiffers();
    feed.conversion.endGlyph();
    EXPECT_EQ(feed.out.text(), std::to_string(c.cell.width) + "x2\n8140                \r" +
                                   (c.error ? "\nerror : 33088\n" : ""))
        << c.name;
    // Kept under its code, error or not.
    EXPECT_EQ(std::vector<std::int32_t>(feed.conversion.font().glyphs.codes().begin(),
                                        feed.conversion.font().glyphs.codes().end()),
              std::vector<std::int32_t>{0x8140})
        << c.name;
  }
}

// The character set as the header gives it: the option, else the first CHARSET_REGISTRY, else
// the registry field of the first FONT name that has one, whatever their order; else JIS X 0208.
// The properties count until the first glyph.
TEST(Conversion, DecidesTheCharacterSetFromTheHeaderProperties) {
  using P = CharsetProperty;
  const std::string_view unicodeName = "-gnu-unifont-medium-r-normal-sans-16-160-75-75-c-80-iso10646-1";
  struct Case {
    const char* name;
    std::vector<std::pair<P, std::string_view>> properties;
    std::optional<Charset> option;
    Charset charset;
    std::optional<std::string> unconverted;
  };
  const Case cases[] = {
      {"nothing said", {}, std::nullopt, Charset::JisX0208, std::nullopt},
      {"the registry", {{P::Registry, "ISO10646"}}, std::nullopt, Charset::Unicode, std::nullopt},
      {"the name", {{P::FontName, unicodeName}}, std::nullopt, Charset::Unicode, std::nullopt},
      {"the registry after the name", {{P::FontName, unicodeName}, {P::Registry, "JISX0208.1983"}}, std::nullopt,
       Charset::JisX0208, std::nullopt},
      {"the registry before the name", {{P::Registry, "JISX0201.1976"}, {P::FontName, unicodeName}}, std::nullopt,
       Charset::SingleByte, std::nullopt},
      {"the first name with the field", {{P::FontName, "not-a-name"}, {P::FontName, unicodeName}}, std::nullopt,
       Charset::Unicode, std::nullopt},
      {"the first registry", {{P::Registry, "ISO10646"}, {P::Registry, "JISX0208.1983"}}, std::nullopt,
       Charset::Unicode, std::nullopt},
      {"a registry in lower case", {{P::Registry, "iso10646"}}, std::nullopt, Charset::Unicode, std::nullopt},
      {"a JIS name", {{P::FontName, "-misc-fixed-medium-r-normal--16-150-75-75-c-160-jisx0208.1983-0"}}, std::nullopt,
       Charset::JisX0208, std::nullopt},
      {"a registry not converted", {{P::Registry, "KSC5601.1987"}}, std::nullopt, Charset::JisX0208, "KSC5601.1987"},
      {"the option over it", {{P::Registry, "KSC5601.1987"}}, Charset::Unicode, Charset::Unicode, std::nullopt},
      {"the option over the font's set", {{P::Registry, "JISX0208.1983"}}, Charset::Unicode, Charset::Unicode,
       std::nullopt},
      {"the option jis over the font's set", {{P::Registry, "ISO10646"}}, Charset::JisX0208, Charset::JisX0208,
       std::nullopt},
  };
  for (const Case& c : cases) {
    ConversionOptions options;
    options.charset = c.option;
    Feed feed(options, std::nullopt);
    for (const auto& [property, value] : c.properties) feed.conversion.takeCharsetProperty(property, value);
    // The glyph's value in the set expected: あ as U+3042 or JIS 2422, both 82a0; A single-byte.
    const bool single = c.charset == Charset::SingleByte;
    feed.glyph(single ? 0x41 : c.charset == Charset::Unicode ? 0x3042 : 0x2422, 1);
    // Too late to count.
    feed.conversion.takeCharsetProperty(P::Registry, "ISO8859");
    const ConvertedFont& font = feed.conversion.font();
    EXPECT_EQ(font.charset, c.charset) << c.name;
    EXPECT_EQ(font.unconvertedRegistry, c.unconverted) << c.name;
    EXPECT_EQ(font.layoutByCode, c.charset != Charset::JisX0208) << c.name;
    // A set not converted stops the font at its first glyph.
    EXPECT_EQ(std::vector<std::int32_t>(font.glyphs.codes().begin(), font.glyphs.codes().end()),
              c.unconverted ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{single ? 0x41 : 0x82A0})
        << c.name;
  }
  // The glyphs after a registry that came too late are read as the ones before it.
  Feed late({}, std::nullopt);
  late.glyph(0x2422, 1);
  late.conversion.takeCharsetProperty(P::Registry, "ISO10646");
  late.glyph(0x2424, 2);
  EXPECT_EQ(late.conversion.font().charset, Charset::JisX0208);
  EXPECT_EQ(std::vector<std::int32_t>(late.conversion.font().glyphs.codes().begin(),
                                      late.conversion.font().glyphs.codes().end()),
            (std::vector<std::int32_t>{0x82A0, 0x82A2}));
  // A font without glyphs is decided at its end.
  Feed empty({}, std::nullopt);
  empty.conversion.takeCharsetProperty(P::Registry, "ISO10646");
  empty.conversion.endFont(FontEnd{});
  EXPECT_EQ(empty.conversion.font().charset, Charset::Unicode);
}

// Coded by code point, a single-byte font's upper half is kept only from Latin-1: the encoding is
// the CHARSET_ENCODING property, else the encoding field of a FONT name.
TEST(Conversion, TakesTheEncodingFromThePropertyElseTheName) {
  using P = CharsetProperty;
  struct Case {
    const char* name;
    std::vector<std::pair<P, std::string_view>> properties;
    bool latin1;
  };
  const Case cases[] = {
      {"the property", {{P::Registry, "ISO8859"}, {P::Encoding, "1"}}, true},
      {"the name's field", {{P::Registry, "ISO8859"}, {P::FontName, "-a-b-c-d-e-f-1-2-3-4-c-6-iso8859-1"}}, true},
      {"the property over the name", {{P::FontName, "-a-b-c-d-e-f-1-2-3-4-c-6-iso8859-1"}, {P::Encoding, "2"},
                                      {P::Registry, "ISO8859"}}, false},
      {"no encoding", {{P::Registry, "ISO8859"}}, false},
  };
  for (const Case& c : cases) {
    ConversionOptions options;
    options.coding = DeviceCoding::Unicode;
    Feed feed(options, std::nullopt);
    for (const auto& [property, value] : c.properties) feed.conversion.takeCharsetProperty(property, value);
    feed.glyph(0xE9, 1);
    EXPECT_EQ(feed.conversion.font().charset, Charset::SingleByte) << c.name;
    EXPECT_EQ(feed.conversion.font().glyphs.size(), c.latin1 ? 1u : 0u) << c.name;
    EXPECT_EQ(feed.conversion.font().upperHalfLeftOut, c.latin1 ? 0 : 1) << c.name;
  }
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
    EXPECT_EQ(checkFontFits(font, layout).message(), c.refusal) << c.name;
  }
  ConvertedFont none;
  EXPECT_EQ(refusalOf(none), "no FONTBOUNDINGBOX line, so no cell size: not a BDF font");
}

// Coded by code point, 512 glyphs one every 128 code points take 255 blocks once 257 gaps are
// filled with 32639 blank glyphs (as kestrow-dump counted the file kestrow once wrote): 33151
// glyphs. At 32 bytes a row, 253 rows make a file of 268391534 bytes, which can be read back; 254
// rows one of 269452366 bytes, past the 268435456 bytes read back, refused.
TEST(Conversion, RefusesAFileTooLargeToBeReadBack) {
  struct Case {
    std::int32_t height;
    bool outline;
    std::string refusal;
  };
  const std::string tooLarge =
      "the file would be 269452366 bytes (33151 glyphs of 8128 bytes), more than the 268435456 bytes kestrow-dump "
      "reads: keep fewer glyphs with --only, or ";
  const Case cases[] = {
      {253, false, ""},
      {254, false, tooLarge + "convert a font of a smaller cell"},
      {254, true, tooLarge + "choose a smaller --size"},
  };
  for (const Case& c : cases) {
    ConversionOptions options;
    options.coding = DeviceCoding::Unicode;
    Feed feed(options, "ISO10646", {255, c.height});
    for (std::int32_t point = 0; point < 0x10000; point += 128) feed.glyph(point, 1);
    if (c.outline) feed.conversion.takeDrawingFacts(std::nullopt, 0, 0, 0);
    const ConvertedFont& font = feed.conversion.font();
    const FontLayout layout = layoutOf(font);
    EXPECT_EQ(layout.blocks.size(), FONTX_MAX_BLOCKS);
    EXPECT_EQ(layout.glyphOrder.size(), 33151u);
    EXPECT_EQ(fontxSizeOf(font, layout), 18 + 4 * 255 + 33151 * 32 * std::uint64_t(c.height));
    EXPECT_EQ(checkFontFits(font, layout).message(), c.refusal) << c.height;
  }

  // At the bound exactly: 3 blocks holding 45598 glyphs of 29 x 203 bytes take 268435456 bytes;
  // one glyph more is too many.
  ConversionOptions options;
  options.coding = DeviceCoding::Unicode;
  Feed exact(options, "ISO10646", {232, 203});
  FontLayout layout;
  layout.blocks = {{0, 15199}, {20000, 35199}, {40000, 55197}};
  layout.glyphOrder.assign(45598, BLANK_GLYPH);
  EXPECT_EQ(fontxSizeOf(exact.conversion.font(), layout), FONTX_READ_LIMIT);
  EXPECT_EQ(checkFontFits(exact.conversion.font(), layout).message(), "");
  layout.blocks.back().end += 1;
  layout.glyphOrder.push_back(BLANK_GLYPH);
  EXPECT_EQ(checkFontFits(exact.conversion.font(), layout).message().rfind("the file would be 268441343 bytes", 0), 0u);
}

}  // namespace
