// kestrow's option table, and what is read from it.
#include "job/options.h"

#include <iterator>

#include "base/help_text.h"

namespace {

// Where the help of each option begins in --help, past the longest label that shares its line.
constexpr std::size_t HELP_COLUMN = 25;

// Double-byte codes are what --only keeps: a single-byte font has none to be cut by.
constexpr FontKinds DOUBLE_BYTE_FONTS = EVERY_FONT & ~kindBit(FontKind::SingleByteBitmap);

// In --help's order: what a bitmap font is read as, then what every file is made of, the bitmap
// fonts', the outline fonts', then the texts.
constexpr OptionRow OPTIONS[] = {
    {.option = Option::Charset,
     .name = "--charset",
     .value = OptionValue::Word,
     .words = CHARSET_WORDS,
     .what = "the character set is",
     .goesWith = BITMAP_FONTS,
     .help = "read ENCODING values as JIS X 0208 codes, Unicode code points or\n"
             "single bytes (by default as the font's CHARSET_REGISTRY says)"},
    {.option = Option::Codes,
     .name = "--codes",
     .value = OptionValue::Word,
     .words = CODING_WORDS,
     .what = "the codes are",
     .goesWith = EVERY_FONT,
     .help = "the codes the glyphs are found under: Shift_JIS (the default), for\n"
             "libraries that draw Japanese text from the pair, or Unicode code\n"
             "points, for libraries that look a glyph up by its code point"},
    {.option = Option::Only,
     .name = "--only",
     .value = OptionValue::Text,
     .argument = "FILE",
     .what = "a file",
     .goesWith = DOUBLE_BYTE_FONTS,
     .help = "keep only the glyphs for the characters of FILE, a UTF-8 text"},
    {.option = Option::Name,
     .name = "--name",
     .value = OptionValue::Text,
     .argument = "NAME",
     .what = "a name",
     .goesWith = EVERY_FONT,
     .help = "the font name in the file's header, 1 to 8 characters"},
    {.option = Option::Place,
     .name = "--place",
     .value = OptionValue::None,
     .flag = &Settings::place,
     .goesWith = BITMAP_FONTS,
     .help = "place bitmap glyphs in the cell by their own boxes"},
    {.option = Option::Size,
     .name = "--size",
     .value = OptionValue::Number,
     .argument = "N",
     .number = &SIZE_SETTING,
     .goesWith = OUTLINE_FONTS,
     .help = "an outline font's pixel size, the cell's height (required)"},
    {.option = Option::Width,
     .name = "--width",
     .value = OptionValue::Number,
     .argument = "W",
     .number = &WIDTH_SETTING,
     .goesWith = OUTLINE_FONTS,
     .help = "an outline font's cell width (default N, or N/2 rounded up)"},
    {.option = Option::SingleByte,
     .name = "--single-byte",
     .value = OptionValue::None,
     .flag = &Settings::singleByte,
     .goesWith = OUTLINE_FONTS,
     .help = "the single-byte companion of an outline font"},
    {.option = Option::Pair,
     .name = "--pair",
     .value = OptionValue::None,
     .flag = &Settings::pair,
     .goesWith = OUTLINE_FONTS,
     .help = "both files of an outline font, double-byte and single-byte, on one\n"
             "baseline, in the folder <out> under the 8.3 names the page gives"},
    {.option = Option::Baseline,
     .name = "--baseline",
     .value = OptionValue::Number,
     .argument = "B",
     .number = &BASELINE_SETTING,
     .goesWith = OUTLINE_FONTS,
     .help = "rows above the baseline (default: where most glyphs fit)"},
    {.option = Option::Outline,
     .name = "--outline",
     .value = OptionValue::None,
     .flag = &Settings::outline,
     .goesWith = OUTLINE_FONTS,
     .help = "draw from outlines, ignoring bitmap strikes"},
    {.option = Option::Face,
     .name = "--face",
     .value = OptionValue::Number,
     .argument = "N",
     .number = &FACE_SETTING,
     .goesWith = OUTLINE_FONTS,
     .help = "the face of a font collection (default 0)"},
    {.option = Option::Help, .name = "--help", .value = OptionValue::None, .goesWith = EVERY_FONT, .help = "show this help"},
    {.option = Option::Version,
     .name = "--version",
     .value = OptionValue::None,
     .goesWith = EVERY_FONT,
     .help = "show the version"},
};

// Each Option has one row (Option::Version is the last of them), so that a row is found for any.
constexpr bool oneRowEach() {
  // Counts the rows naming each Option value from 0 up to Version: a value with no row, or with
  // two, gives a count other than 1, and the static_assert below then stops the build.
  for (int option = 0; option <= static_cast<int>(Option::Version); ++option) {
    int rows = 0;
    for (const OptionRow& row : OPTIONS) rows += static_cast<int>(row.option) == option;
    if (rows != 1) return false;
  }
  // With every value from 0 to Version holding exactly one row, an equal table size leaves no room
  // for a row outside that range.
  return std::size(OPTIONS) == static_cast<std::size_t>(Option::Version) + 1;
}
static_assert(oneRowEach(), "every option has one row of the table");

}  // namespace

std::span<const OptionRow> kestrowOptions() { return OPTIONS; }

// Walks the table with no bound at its end; the compile-time check above is what guarantees a
// match for each Option up to Version.
const OptionRow& optionRow(Option option) {
  const OptionRow* row = std::begin(OPTIONS);
  while (row->option != option) ++row;  // found: each option has its row
  return *row;
}

// Compares whole names exactly, with no prefix matching, so "--siz" gives nullptr; a match points
// into the static table, which lives for the whole program.
const OptionRow* optionNamed(std::string_view name) {
  for (const OptionRow& row : OPTIONS)
    if (row.name == name) return &row;
  return nullptr;
}

std::string_view optionName(Option option) { return optionRow(option).name; }

// Builds the label from the name, then the words for a Word option, then the argument: the Only
// row gives "--only FILE", and a flag such as Place gives just "--place".
std::string optionLabel(const OptionRow& row) {
  std::string label(row.name);
  if (row.value == OptionValue::Word) label.append(" ").append(wordList(row.words, "|", "|"));
  if (!row.argument.empty()) label.append(" ").append(row.argument);
  return label;
}

// Joins each row's entry in table order, so --help lists the options as OPTIONS does; each label
// is padded to HELP_COLUMN by helpEntry.
std::string optionsHelp() {
  std::string help;
  for (const OptionRow& row : OPTIONS) help += helpEntry(optionLabel(row), row.help, HELP_COLUMN);
  return help;
}

namespace {

// Whether an option counts as given for the misuse checks. Codes is always given, but its row goes
// with every font, so it never yields a misuse; Help and Version never count.
bool given(const Settings& settings, Option option) {
  switch (option) {
    case Option::Charset: return settings.charset.has_value();
    case Option::Codes: return true;
    case Option::Only: return settings.only.has_value();
    case Option::Name: return settings.name.has_value();
    case Option::Place: return settings.place;
    case Option::Size: return settings.size.has_value();
    case Option::Width: return settings.width.has_value();
    case Option::Baseline: return settings.baseline.has_value();
    case Option::Face: return settings.face.has_value();
    case Option::Outline: return settings.outline;
    case Option::SingleByte: return settings.singleByte;
    case Option::Pair: return settings.pair;
    case Option::Help:
    case Option::Version:
      return false;
  }
  // Reached only by a value outside the enumerators, which the switch does not name.
  return false;
}

// The order in which the options are checked against a font: the first that does not go with it
// is the one the message names.
constexpr Option CHECK_ORDER[] = {Option::Pair,  Option::Size,  Option::Baseline, Option::Outline, Option::SingleByte,
                                  Option::Face,  Option::Width, Option::Place,    Option::Charset, Option::Only};

// Only the options in CHECK_ORDER reach here. Only goes with every kind but SingleByteBitmap, so
// its misuse means a single-byte font; Place and Charset are bitmap-only, so theirs means an
// outline font. The remaining options are outline-only, so the kind is one of the bitmap kinds:
// Size with a PCF input gives "--size is for outline fonts; a.pcf is a PCF bitmap font".
std::string misuseMessage(Option option, FontKind kind, std::string_view input) {
  const std::string name(optionName(option));
  const std::string font(input);
  if (option == Option::Only) return name + " keeps double-byte characters; " + font + " is a single-byte font";
  if (option == Option::Place)
    return name + " is for bitmap fonts; " + font + " is an outline font, whose glyphs stand on one baseline";
  if (option == Option::Charset)
    return name + " is for bitmap fonts; " + font + " is an outline font, read by its Unicode map";
  // Input that is no binary format is read as BDF text, whatever its name says: the message says so.
  const char* what = kind == FontKind::PcfBitmap          ? " is a PCF bitmap font"
                     : kind == FontKind::SingleByteBitmap ? " is a single-byte bitmap font"
                                                          : " is read as a BDF bitmap font";
  return name + " is for outline fonts; " + font + what;
}

// Joins the sizes with ", ": {12, 16} gives "12, 16"; an empty span gives "".
std::string sizesText(std::span<const std::int32_t> sizes) {
  std::string text;
  for (const std::int32_t size : sizes) {
    if (!text.empty()) text += ", ";
    text += std::to_string(size);
  }
  return text;
}

}  // namespace

// The value as written, when there is one, goes between the name and the colon; without it the
// message reads "--size: " followed by what the number is and its range.
std::string numberMessage(const NumberSetting& setting, std::optional<std::string_view> given) {
  std::string message(optionName(setting.option));
  if (given) message.append(" ").append(*given);
  return message.append(": ").append(setting.what) + " from " + std::to_string(setting.low) + " to " +
         std::to_string(setting.high);
}

// Checks in a fixed order and returns the first problem only: number ranges in table order, then
// the name, then --only's conflicts, then --pair's. Settings with two problems report just the
// earlier one.
std::optional<std::string> settingsProblem(const Settings& settings) {
  for (const OptionRow& row : kestrowOptions()) {
    if (row.value != OptionValue::Number) continue;
    // Reads, through the member pointer, the optional this number option sets; an unset option is
    // skipped, so only given values are range-checked.
    const std::optional<std::int32_t>& value = settings.*row.number->field;
    // The stored number is turned back into text for the message, so "--size 0300" would be
    // reported as "--size 300".
    if (value && !inRange(*row.number, *value)) return numberMessage(*row.number, std::to_string(*value));
  }
  if (settings.name && !isFontName(*settings.name))
    return nameMessage(*settings.name);
  if (settings.only && settings.charset && !onlyGoesWith(*settings.charset))
    return "--only keeps double-byte characters: it does not go with --charset single";
  if (settings.only && settings.singleByte)
    return "--only keeps double-byte characters: it does not go with --single-byte";
  // Each file of the pair takes its own width: the single-byte file's is half the double-byte's.
  if (settings.pair && settings.singleByte) return "--pair makes both files: it does not go with --single-byte";
  if (settings.pair && settings.width) return "--pair makes both files, each of its own width: it does not go with --width";
  return std::nullopt;
}

// Tests the kind's bit in the row's mask: Only with SingleByteBitmap gives false, because
// DOUBLE_BYTE_FONTS clears exactly that bit.
bool optionGoesWith(Option option, FontKind kind) { return (optionRow(option).goesWith & kindBit(kind)) != 0; }

// The options come first, in CHECK_ORDER; a font of the right kind can then still lack --size. For
// example, PCF input with --size and --place given names --size, which comes first in CHECK_ORDER.
std::optional<Misuse> misuseFor(const Settings& settings, FontKind kind, std::string_view input,
                                std::span<const std::int32_t> strikes, bool hasOutlines) {
  for (const Option option : CHECK_ORDER)
    if (given(settings, option) && !optionGoesWith(option, kind))
      return Misuse{Misuse::Kind::OptionForOtherKind, misuseMessage(option, kind, input), option};
  // Must come before the check below, which matches this case as well. A font with strikes {12,
  // 16} and no outlines gives "x.otb is a bitmap font with strikes of 12, 16 pixels: --size
  // chooses one".
  if (kind == FontKind::Outline && !settings.size && !hasOutlines && !strikes.empty())
    return Misuse{Misuse::Kind::SizeMissing,
                  std::string(input) + " is a bitmap font with strikes of " + sizesText(strikes) +
                      " pixels: --size chooses one",
                  std::nullopt};
  // Every outline font still without --size ends here, including one with neither outlines nor
  // strikes, which gets "(it has no bitmap strikes)".
  if (kind == FontKind::Outline && !settings.size)
    return Misuse{Misuse::Kind::SizeMissing,
                  std::string(input) + " is an outline font: --size gives its pixel size" +
                      (strikes.empty() ? std::string(" (it has no bitmap strikes)")
                                       : " (its bitmap strikes: " + sizesText(strikes) + ")"),
                  std::nullopt};
  // No option misused, and --size given wherever an outline font needs it.
  return std::nullopt;
}
