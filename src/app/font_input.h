// Reads the input font of a run whatever its format: BDF text through the BDF reader (the fast
// path, read as it streams in), gzip decompressed and told apart again, PCF and outline fonts
// through FreeType.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

// What a run learns of its font that its messages leave out, for a caller that shows it.
struct FontFacts {
  bool outline = false;                  // TrueType, OpenType, a collection, WOFF or WOFF2
  std::vector<std::int32_t> strikes;     // an outline font's bitmap strikes, in pixels
  std::optional<std::int32_t> baseline;  // an outline font drawn: the rows above its baseline
};

// Reads the font on the open descriptor `fd` (the command line's input) into a conversion with
// `options`, which for an outline font become Unicode or single-byte values placed by their boxes.
// Fills `facts`, when given, as far as the font was read.
InputOutcome readInputFont(int fd, const CommandLine& line, ConversionOptions options, MessageSink& out,
                           FontFacts* facts = nullptr);
// The same for a font already in memory (the fuzz target's input), through the same format
// detection, option checks and sources.
InputOutcome readInputFont(std::span<const std::uint8_t> bytes, const CommandLine& line, ConversionOptions options,
                           MessageSink& out, FontFacts* facts = nullptr);
