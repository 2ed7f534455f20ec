// kestrow's command line: [OPTION]... <in> <out>.
#pragma once
#include <string>

#include "job/settings.h"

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
  Settings settings;
  // The arguments after <out>, separated by spaces, when one of them looks like an option: they
  // are ignored, and the user is told so.
  std::string ignoredOptions;
};

// Options begin with "--" and stand before <in>, each value as the next argument or after "=";
// "--" ends them; arguments after <out> are ignored.
CommandLine parseCommandLine(int argc, const char* const* argv);
