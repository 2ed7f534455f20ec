// kestrow-dump's command line: what to show, of which files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "codes/device_codes.h"

struct DumpCommandLine {
  enum class Action {
    Describe,      // FILE [CODE...]: the summary, then each code's glyph
    ContactSheet,  // --png OUT.png FILE
    Pair,          // --pair HALF FULL
    Text,          // --text TEXT [--png OUT.png] FILE [FILE2]
    CArray,        // --c-array NAME FILE
    CCodes,        // --c-codes NAME TEXT FILE [FILE2]
    Help,          // --help or -h, alone
    Version,       // --version, alone
    Usage,         // wrong arguments; `problem` says what is wrong when the usage alone does not
  };
  Action action = Action::Usage;
  std::string problem;             // a line naming the argument at fault; empty for a plain usage error
  std::vector<std::string> paths;  // the FONTX2 files, in the order given
  std::vector<std::int32_t> codes; // Describe: the codes to draw, as given
  std::string pngPath;             // ContactSheet, and Text drawn into a PNG
  std::string text;                // Text: the UTF-8 text to draw
  std::string name;                // CArray, CCodes: the prefix of the C names
  std::string textPath;            // CCodes: the UTF-8 text's file, "-" for standard input
  DeviceCoding coding = DeviceCoding::ShiftJis;  // --codes: how the files' codes are read
  bool cArrayAsked = false;        // --c-array or --c-codes came first, whether or not the rest is right
};

// `--codes sjis|unicode` may come first; then the first argument chooses the action, and each
// takes a fixed number of arguments. A code is hex, 1 to 4 digits, with or without 0x.
DumpCommandLine parseDumpCommandLine(int argc, const char* const* argv);
