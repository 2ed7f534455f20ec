// The converter's run: command line, reading the BDF input, and the closing step.
#pragma once
#include <string>

#include "base/message_sink.h"
#include "bdf/bdf_reader.h"
#include "bdf/line_source.h"

// Exit statuses of a run.
constexpr int EXIT_WRITTEN = 0;
constexpr int EXIT_INPUT_OR_FONT_REFUSED = 1;
constexpr int EXIT_OUTPUT_FAILED = 255;

// "-" as a path: standard input for <in>, standard output for <out>.
constexpr std::string_view STANDARD_STREAM = "-";

// Reads the whole input, printing what the reader reports.
BdfFont readFont(LineSource& input, MessageSink& out);

// The closing step, once the input is closed: prints the closing lines (glyphs left out, a CHARS
// line that disagrees, the block count), then refuses a font that a FONTX2 file cannot hold as
// it is, or writes the file at `outputPath`. Returns the exit status.
int finishConversion(const BdfFont& font, const std::string& inputPath, const std::string& outputPath,
                     MessageSink& out);

// True when the output path names the open file on standard output ("-", /dev/stdout, or the
// file standard output was sent to): the font goes there, so the messages must not.
bool outputIsStandardOutput(int argc, const char* const* argv);

// Runs `kestrow <in> <out>` and returns the process exit status; every message goes to `out`.
int runConverter(int argc, const char* const* argv, MessageSink& out);
