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

// Reads the whole input, printing what the reader reports.
BdfFont readFont(LineSource& input, MessageSink& out);

// The closing step, once the input is closed: prints the block count, then refuses a font that
// a FONTX2 file cannot hold as it is, or writes the file at `outputPath`. Returns the exit status.
int finishConversion(const BdfFont& font, const std::string& inputPath, const std::string& outputPath,
                     MessageSink& out);

// Runs `kestrow <in> <out>` and returns the process exit status; every message goes to `out`.
int runConverter(int argc, const char* const* argv, MessageSink& out);
