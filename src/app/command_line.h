// kestrow's command line: [OPTION]... <in> <out>.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "codes/charset.h"
#include "codes/device_codes.h"

struct CommandLine {
  enum class Action {
    Convert,
    Help,     // --help
    Version,  // --version
    Usage,    // fewer than two paths, or `problem` says what is wrong with an option
  };
  Action action = Action::Usage;
  std::string problem;  // a line naming the option at fault; empty for a plain usage error
  std::string inputPath;
  std::string outputPath;  // also set with a problem: the messages must not go where the font would
  std::optional<Charset> charset;       // --charset jis|unicode|single
  DeviceCoding codes = DeviceCoding::ShiftJis;  // --codes sjis|unicode: the codes the file gives
  std::optional<std::string> onlyPath;  // --only FILE
  std::optional<std::string> name;      // --name NAME: 1 to 8 characters from space to ~
  bool place = false;                   // --place: bitmap glyphs placed by their own boxes
  // Outline fonts.
  std::optional<int> size;      // --size N: the cell's height in pixels, 1..255
  std::optional<int> width;     // --width W: the cell's width, 1..255
  std::optional<int> baseline;  // --baseline B: rows above the baseline, 0..255
  std::optional<int> face;      // --face N: the face of a collection, from 0
  bool outline = false;         // --outline: drawn from outlines, bitmap strikes ignored
  bool singleByte = false;      // --single-byte: the single-byte companion file
};

// Options begin with "--" and stand before <in>, each value as the next argument or after "=";
// "--" ends them; arguments after <out> are ignored.
CommandLine parseCommandLine(int argc, const char* const* argv);
