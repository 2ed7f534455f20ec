// Reads the input font of a run whatever its format: BDF text through the BDF reader (the fast
// path, read as it streams in), gzip decompressed and told apart again, PCF and outline fonts
// through FreeType.
#pragma once
#include <string>

#include "app/command_line.h"
#include "base/message_sink.h"
#include "core/conversion.h"

struct InputOutcome {
  enum class Kind {
    Read,     // `font` holds what was read
    Failed,   // `message` says why, with its newlines
    Misused,  // an option does not go with the font's kind: `message` says why, in one line
  };
  Kind kind = Kind::Read;
  std::string message;
  ConvertedFont font;
};

// Reads the font on the open descriptor `fd` (the command line's input) into a conversion with
// `options`, which for an outline font become Unicode or single-byte values placed by their boxes.
InputOutcome readInputFont(int fd, const CommandLine& line, ConversionOptions options, MessageSink& out);
