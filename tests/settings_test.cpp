// The rules of the settings: the ranges of the numbers, the settings that do not go together, and
// which go with each kind of font, as both the command line and the page ask them.
#include "job/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "job/options.h"

namespace {

// The order of the kinds here is the column order of each goesWith row below: index k in a row is
// checked against KINDS[k], so reordering one without the other breaks the test.
constexpr FontKind KINDS[] = {FontKind::BdfBitmap, FontKind::PcfBitmap, FontKind::Outline, FontKind::SingleByteBitmap};

// Which options go with which kind: BDF, PCF, outline, single-byte bitmap.
TEST(Settings, EachOptionGoesWithItsKindsOfFont) {
  const struct {
    Option option;
    bool goesWith[4];
  } table[] = {
      {Option::Charset, {true, true, false, true}},  {Option::Codes, {true, true, true, true}},
      {Option::Only, {true, true, true, false}},     {Option::Name, {true, true, true, true}},
      {Option::Place, {true, true, false, true}},    {Option::Size, {false, false, true, false}},
      {Option::Width, {false, false, true, false}},  {Option::Baseline, {false, false, true, false}},
      {Option::Face, {false, false, true, false}},   {Option::Outline, {false, false, true, false}},
      {Option::SingleByte, {false, false, true, false}}, {Option::Pair, {false, false, true, false}},
  };
  // Each of the twelve options is checked against all four kinds, and a failure prints the
  // option's enum value and the column index.
  for (const auto& row : table)
    for (std::size_t k = 0; k < 4; ++k)
      EXPECT_EQ(optionGoesWith(row.option, KINDS[k]), row.goesWith[k])
          << "option " << static_cast<int>(row.option) << ", kind " << k;
}

// A table of kinds x settings: the first option that does not go with the font is named; a size
// is required of an outline font, whose strikes the message lists.
TEST(Settings, MisuseNamesTheFirstOptionThatDoesNotGoWithTheFont) {
  // Default settings, expected to pass on bitmap kinds; on an outline font the same settings yield
  // the missing-size misuse tested further down.
  Settings none;
  // Sets only outline options, yet bitmap kinds are expected to name --baseline, not --width, so
  // the option misuseFor names follows its own order, not the order the fields are set here.
  Settings drawing;
  drawing.width = 8;
  drawing.face = 1;
  drawing.baseline = 6;
  Settings bitmap;
  bitmap.size = 16;
  bitmap.charset = Charset::Unicode;
  bitmap.place = true;
  // A copy of bitmap without its charset, so that --size becomes the option named for a BDF font.
  Settings placed = bitmap;
  placed.charset.reset();
  // Accepted for an outline font, but on a single-byte font --size is named rather than --only.
  Settings cut;
  cut.only = OnlySetting{"t.txt", std::nullopt};
  cut.size = 16;
  const std::vector<std::int32_t> strikes = {10, 12};
  const struct {
    // Held by reference; the Settings objects above outlive the array.
    const Settings& settings;
    FontKind kind;
    // "" stands for no misuse; the loop turns an empty optional into "" so the two compare.
    std::string misuse;  // empty: none
  } cases[] = {
      {none, FontKind::BdfBitmap, ""},
      {none, FontKind::SingleByteBitmap, ""},
      {drawing, FontKind::BdfBitmap, "--baseline is for outline fonts; F is read as a BDF bitmap font"},
      {drawing, FontKind::PcfBitmap, "--baseline is for outline fonts; F is a PCF bitmap font"},
      {drawing, FontKind::Outline, "F is an outline font: --size gives its pixel size (its bitmap strikes: 10, 12)"},
      {bitmap, FontKind::Outline, "--place is for bitmap fonts; F is an outline font, whose glyphs stand on one baseline"},
      {placed, FontKind::BdfBitmap, "--size is for outline fonts; F is read as a BDF bitmap font"},
      {cut, FontKind::Outline, ""},
      {cut, FontKind::SingleByteBitmap, "--size is for outline fonts; F is a single-byte bitmap font"},
  };
  for (const auto& c : cases) {
    // The strikes {10, 12} are passed so that a missing-size message can list them; later calls
    // without this argument get the message saying the font has no bitmap strikes.
    const std::optional<Misuse> misuse = misuseFor(c.settings, c.kind, "F", strikes);
    EXPECT_EQ(misuse ? misuse->message : "", c.misuse) << "kind " << static_cast<int>(c.kind);
  }
  Settings charset;
  charset.charset = Charset::JisX0208;
  charset.size = 8;
  EXPECT_EQ(misuseFor(charset, FontKind::Outline, "F")->message,
            "--charset is for bitmap fonts; F is an outline font, read by its Unicode map");
  Settings only;
  only.only = OnlySetting{"t.txt", std::nullopt};
  const std::optional<Misuse> single = misuseFor(only, FontKind::SingleByteBitmap, "F");
  ASSERT_TRUE(single);
  EXPECT_EQ(single->kind, Misuse::Kind::OptionForOtherKind);
  EXPECT_EQ(single->option, Option::Only);
  EXPECT_EQ(single->message, "--only keeps double-byte characters; F is a single-byte font");
  // Size is required and no option is at fault, so option is left empty.
  const std::optional<Misuse> sizeMissing = misuseFor(none, FontKind::Outline, "F");
  ASSERT_TRUE(sizeMissing);
  EXPECT_EQ(sizeMissing->kind, Misuse::Kind::SizeMissing);
  EXPECT_FALSE(sizeMissing->option);
  EXPECT_EQ(sizeMissing->message, "F is an outline font: --size gives its pixel size (it has no bitmap strikes)");
  // Strikes and no outlines (an OpenType bitmap font): --size chooses a strike.
  const std::optional<Misuse> strikeMissing = misuseFor(none, FontKind::Outline, "F", strikes, false);
  // The final false marks a font with strikes but no outlines, which changes the wording to
  // choosing a strike.
  ASSERT_TRUE(strikeMissing);
  EXPECT_EQ(strikeMissing->kind, Misuse::Kind::SizeMissing);
  EXPECT_EQ(strikeMissing->message, "F is a bitmap font with strikes of 10, 12 pixels: --size chooses one");
}

// Adds a program name in front and the two positional arguments "in" and "out" at the end. The
// pointers in argv point into args, which lives until parseCommandLine returns.
CommandLine parse(std::vector<std::string> args) {
  args.insert(args.begin(), "kestrow");
  args.insert(args.end(), {"in", "out"});
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// The ranges at their edges: typed settings (the page's) and the command line's words agree.
TEST(Settings, NumbersOutsideTheirRangesAreRefusedAlikeFromTheCommandLineAndTyped) {
  // Each case points at a NumberSetting, which supplies both the Settings field it sets and the
  // option name used on the command line.
  const struct {
    const NumberSetting& setting;
    std::int32_t value;
    bool ok;
  } cases[] = {
      {SIZE_SETTING, 0, false},     {SIZE_SETTING, 1, true},         {SIZE_SETTING, 255, true},
      {SIZE_SETTING, 256, false},   {WIDTH_SETTING, 0, false},       {WIDTH_SETTING, 255, true},
      {BASELINE_SETTING, 0, true},  {BASELINE_SETTING, 256, false},  {FACE_SETTING, 65535, true},
      {FACE_SETTING, 65536, false}, {WIDTH_SETTING, 1, true},        {FACE_SETTING, 0, true},
  };
  for (const auto& c : cases) {
    Settings settings;
    // Writes through the member pointer, leaving every other field at its default, so any problem
    // comes from this one number.
    settings.*c.setting.field = c.value;
    const std::optional<std::string> problem = settingsProblem(settings);
    const std::string option(optionName(c.setting.option));
    EXPECT_EQ(!problem, c.ok) << option << " " << c.value;
    const CommandLine line = parse({option, std::to_string(c.value)});
    // The command line must report the same text as the typed check, or "" where the typed
    // settings pass.
    EXPECT_EQ(line.problem, problem.value_or("")) << option << " " << c.value;
    if (c.ok) {
      // The parsed value is checked only when it was accepted.
      EXPECT_EQ(line.settings.*c.setting.field, c.value);
    }
  }
  EXPECT_EQ(parse({"--size", "-1"}).problem, "--size -1: the size is a number of pixels from 1 to 255");
}

TEST(Settings, OnlyDoesNotGoWithASingleByteFileAndANameMustFitTheHeader) {
  Settings only;
  only.only = OnlySetting{"t.txt", std::nullopt};
  EXPECT_FALSE(settingsProblem(only));
  // The copy keeps only, so the sole change is the single-byte charset that conflicts with it.
  Settings charset = only;
  charset.charset = Charset::SingleByte;
  EXPECT_EQ(settingsProblem(charset), "--only keeps double-byte characters: it does not go with --charset single");
  Settings singleByte = only;
  singleByte.singleByte = true;
  EXPECT_EQ(settingsProblem(singleByte), "--only keeps double-byte characters: it does not go with --single-byte");
  Settings named;
  // Nine characters are refused and eight pass: a name is 1 to 8 characters long.
  named.name = "NINECHARS";
  EXPECT_EQ(settingsProblem(named), "--name NINECHARS: a name is 1 to 8 characters from space to ~");
  named.name = "EIGHTCHR";
  EXPECT_FALSE(settingsProblem(named));
  // The command line gives the same text that settingsProblem gives for the same settings.
  EXPECT_EQ(parse({"--single-byte", "--only", "t.txt"}).problem, *settingsProblem(singleByte));
}

}  // namespace
