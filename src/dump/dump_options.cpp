// kestrow-dump's option table, and what is read from it.
#include "dump/dump_options.h"

#include <iterator>
#include <limits>

#include "base/help_text.h"

namespace {

// Where the help of each option begins in --help.
constexpr std::size_t HELP_COLUMN = 23;

constexpr std::size_t ANY_NUMBER = std::numeric_limits<std::size_t>::max();

// In --help's order: the actions, each with the usage line that begins with it, then --codes,
// which stands before one of them, then --help and --version.
constexpr DumpOptionRow DUMP_OPTIONS[] = {
    {.option = DumpOption::Check,
     .name = "",
     .arguments = "FILE [CODE...]",
     .fewest = 1,
     .most = ANY_NUMBER,
     .takesCodes = true,
     .help = "check a FONTX2 file and print its header and code blocks, with notes\n"
             "on what a device may trip on; draw the glyphs of the CODEs (hex,\n"
             "such as 82a2) with # and ."},
    {.option = DumpOption::Png,
     .name = "--png",
     .arguments = "OUT.png FILE",
     .fewest = 2,
     .most = 2,
     .takesCodes = true,
     .help = "render every glyph into a PNG contact sheet, 32 glyphs a row"},
    {.option = DumpOption::Pair,
     .name = "--pair",
     .arguments = "HALF FULL",
     .fewest = 2,
     .most = 2,
     .takesCodes = true,
     .help = "check that HALF (single-byte) and FULL (double-byte) make a pair\n"
             "that a display library loads together"},
    // TEXT [--png OUT.png] FILE [FILE2]: two to five arguments.
    {.option = DumpOption::Text,
     .name = "--text",
     .arguments = "TEXT",
     .usageEnd = "[--png OUT.png] FILE [FILE2]",
     .fewest = 2,
     .most = 5,
     .takesCodes = true,
     .help = "draw the UTF-8 TEXT with the file or the pair as a display library\n"
             "does, as text or, with --png, into a PNG"},
    {.option = DumpOption::CArray,
     .name = "--c-array",
     .arguments = "NAME FILE",
     .fewest = 2,
     .most = 2,
     .printsData = true,
     .help = "print the file as a C header of a uint8_t array called NAME"},
    {.option = DumpOption::CCodes,
     .name = "--c-codes",
     .arguments = "NAME TEXT FILE [FILE2]",
     .fewest = 3,
     .most = 4,
     .takesCodes = true,
     .printsData = true,
     .help = "print a C header for firmware that draws the UTF-8 file TEXT (- for\n"
             "standard input) with the file or the pair: the device codes of the\n"
             "text's characters and the functions NAME_next, NAME_code, NAME_glyph"},
    {.option = DumpOption::Codes,
     .name = "--codes",
     .words = CODING_WORDS,
     .usageEnd = "...",
     .fewest = 1,
     .most = 1,
     .help = "before the rest: how the files are coded, which they do not record;\n"
             "sjis (the default) for libraries that draw Japanese text from the\n"
             "pair, unicode for libraries that look a glyph up by code point"},
    {.option = DumpOption::Help, .name = "--help", .alias = "-h", .usageLine = false, .help = "show this help"},
    {.option = DumpOption::Version, .name = "--version", .usageLine = false, .help = "show the version"},
};

// Each DumpOption has one row (Version is the last of them), so that a row is found for any.
constexpr bool oneRowEach() {
  for (int option = 0; option <= static_cast<int>(DumpOption::Version); ++option) {
    int rows = 0;
    for (const DumpOptionRow& row : DUMP_OPTIONS) rows += static_cast<int>(row.option) == option;
    if (rows != 1) return false;
  }
  return std::size(DUMP_OPTIONS) == static_cast<std::size_t>(DumpOption::Version) + 1;
}
static_assert(oneRowEach(), "every option of kestrow-dump has one row of the table");

// The parts, each followed by a space when another follows.
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) {
    if (part.empty()) continue;
    if (!text.empty()) text += ' ';
    text += part;
  }
  return text;
}

}  // namespace

std::span<const DumpOptionRow> dumpOptions() { return DUMP_OPTIONS; }

const DumpOptionRow& dumpOptionRow(DumpOption option) {
  const DumpOptionRow* row = std::begin(DUMP_OPTIONS);
  while (row->option != option) ++row;  // found: each option has its row
  return *row;
}

const DumpOptionRow* dumpOptionNamed(std::string_view argument) {
  if (argument.empty()) return nullptr;  // the check has no name
  for (const DumpOptionRow& row : DUMP_OPTIONS)
    if (row.name == argument || row.alias == argument) return &row;
  return nullptr;
}

std::string dumpOptionLabel(const DumpOptionRow& row) {
  return joined({row.name, wordList(row.words, "|", "|"), row.arguments});
}

std::string dumpUsageLines() {
  std::string lines;
  for (const DumpOptionRow& row : DUMP_OPTIONS)
    if (row.usageLine)
      lines += (lines.empty() ? "usage: " : "       ") + joined({"kestrow-dump", dumpOptionLabel(row), row.usageEnd}) + "\n";
  return lines;
}

std::string dumpOptionsHelp() {
  std::string help;
  for (const DumpOptionRow& row : DUMP_OPTIONS) help += helpEntry(dumpOptionLabel(row), row.help, HELP_COLUMN);
  return help;
}
