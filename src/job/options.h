// kestrow's options in one table: each option's name, the value it takes, the kinds of font it
// goes with and its help; and the rules read from it, which say which settings go together and
// with which kind of font. The command line's parser and --help, the rules' messages and the page
// read it; the man page, the bash completion and the page's form are checked against it.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "codes/value_words.h"
#include "job/settings.h"

// What follows an option's name.
enum class OptionValue {
  None,    // nothing: a flag, or --help and --version
  Word,    // one of the option's words
  Number,  // a whole number in the option's range
  Text,    // a file or a name
};

// The kinds of font an option goes with, a bit for each FontKind.
using FontKinds = unsigned;
constexpr FontKinds kindBit(FontKind kind) { return 1u << static_cast<unsigned>(kind); }
constexpr FontKinds OUTLINE_FONTS = kindBit(FontKind::Outline);
constexpr FontKinds BITMAP_FONTS =
    kindBit(FontKind::BdfBitmap) | kindBit(FontKind::PcfBitmap) | kindBit(FontKind::SingleByteBitmap);
constexpr FontKinds EVERY_FONT = OUTLINE_FONTS | BITMAP_FONTS;

struct OptionRow {
  Option option;
  std::string_view name;  // as the command line spells it: "--charset"
  OptionValue value;
  std::string_view argument = {};         // Number, Text: what --help calls the value ("N", "FILE")
  std::span<const ValueWord> words = {};  // Word: the words it takes, in --help's order
  const NumberSetting* number = nullptr;  // Number: its range, and what a message says the number is
  bool Settings::*flag = nullptr;         // None: the setting it turns on; none for --help and --version
  // Text: what it needs ("a file"); Word: what a message says its value is ("the codes are").
  std::string_view what = {};
  FontKinds goesWith = 0;
  std::string_view help = {};  // its lines in --help, "\n" between them
};

// Every option, in --help's order.
std::span<const OptionRow> kestrowOptions();

// The option's row.
const OptionRow& optionRow(Option option);

// The row of the option the command line names `name` ("--size"), or none.
const OptionRow* optionNamed(std::string_view name);

// The option as the command line names it: "--charset".
std::string_view optionName(Option option);

// What --help shows before the option's help: "--only FILE", "--charset jis|unicode|single".
std::string optionLabel(const OptionRow& row);

// --help's lines of every option, in the table's order, the help from column 25.
std::string optionsHelp();

// "--size 300: the size is a number of pixels from 1 to 255": what is said of a value out of range
// or no number at all; `given` is the value as written, if any was.
std::string numberMessage(const NumberSetting& setting, std::optional<std::string_view> given);

// The settings on their own: a number out of range, a name the header cannot hold, --only with a
// single-byte file. The line the usage line follows, without "kestrow: ", or none.
std::optional<std::string> settingsProblem(const Settings& settings);

// Whether the option goes with a font of `kind`, as its row in the option table says: the bitmap
// options (--charset, --place) with bitmap fonts, the drawing ones (--size and the rest) with
// outline fonts, --only with any font but a single-byte one; --codes and --name with every font.
bool optionGoesWith(Option option, FontKind kind);

struct Misuse {
  enum class Kind {
    OptionForOtherKind,  // an option given that goes with another kind of font
    SizeMissing,         // an outline font without --size
  };
  Kind kind;
  std::string message;  // the line the usage line follows, without "kestrow: "
  std::optional<Option> option;  // OptionForOtherKind: the option named
};

// Why the settings do not go with the font `input` of `kind`, or none. When several options do
// not, the message names the first one the rules check. `strikes` are an outline font's bitmap
// strikes, which a missing --size lists; `hasOutlines` false says the font has nothing else (an
// OpenType bitmap font, .otb), so that --size can only choose a strike.
std::optional<Misuse> misuseFor(const Settings& settings, FontKind kind, std::string_view input,
                                std::span<const std::int32_t> strikes = {}, bool hasOutlines = true);
