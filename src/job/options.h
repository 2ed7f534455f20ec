// kestrow's options in one table: each option's name, the value it takes, the kinds of font it
// goes with and its help. The command line's parser and --help, the rules' messages and the page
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

struct OptionSpec {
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
std::span<const OptionSpec> kestrowOptions();

// The option's row.
const OptionSpec& optionSpec(Option option);

// The row of the option the command line names `name` ("--size"), or none.
const OptionSpec* optionNamed(std::string_view name);

// The option as the command line names it: "--charset".
std::string_view optionName(Option option);

// What --help shows before the option's help: "--only FILE", "--charset jis|unicode|single".
std::string optionLabel(const OptionSpec& spec);

// --help's lines of every option, in the table's order, the help from column 25.
std::string optionsHelp();
