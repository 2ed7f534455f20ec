// kestrow-dump's options and actions in one table: each one's name, what follows it, which take
// --codes, and its help. The parser and --help read it; the man page and the bash completion are
// checked against it.
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "codes/value_words.h"

// What kestrow-dump is asked, by its first argument (after --codes, which says how).
enum class DumpOption { Check, Png, Pair, Text, CArray, CCodes, Codes, Help, Version };

struct DumpOptionRow {
  DumpOption option;
  std::string_view name;                  // "--png"; empty for the check, whose first argument is a file
  std::string_view alias = {};            // another spelling: -h for --help
  std::span<const ValueWord> words = {};  // --codes: the words its value is one of
  std::string_view arguments = {};        // what follows the name (and the words) in --help's options
  std::string_view usageEnd = {};         // what follows those in its usage line
  bool usageLine = true;                  // --help and --version have none
  // How many arguments follow the name (the check's count its file too).
  std::size_t fewest = 0;
  std::size_t most = 0;
  bool takesCodes = false;  // --codes may stand before it
  bool printsData = false;  // it prints data, a C header, on standard output
  std::string_view help = {};  // its lines in --help, "\n" between them
};

// Every option, in --help's order.
std::span<const DumpOptionRow> dumpOptions();

// The option's row.
const DumpOptionRow& dumpOptionRow(DumpOption option);

// The row of the option that `argument` names ("--png", "-h"), or none.
const DumpOptionRow* dumpOptionNamed(std::string_view argument);

// What --help shows before the option's help: "--png OUT.png FILE", "--codes sjis|unicode".
std::string dumpOptionLabel(const DumpOptionRow& row);

// The usage lines, "usage: kestrow-dump FILE [CODE...]" first.
std::string dumpUsageLines();

// --help's lines of every option, in the table's order, the help from column 23.
std::string dumpOptionsHelp();
