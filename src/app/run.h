// The converter's run: command line, reading the font into the conversion core, and the closing
// step.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/exit_status.h"
#include "app/font_input.h"
#include "app/only_text.h"
#include "base/message_sink.h"
#include "base/status.h"
#include "core/conversion.h"

// "-" as a path: standard input for <in>, standard output for <out>.
constexpr std::string_view STANDARD_STREAM = "-";

// What a conversion is asked for besides its paths.
struct ConversionRequest {
  std::optional<Charset> charset;
  std::optional<OnlyText> only;
  std::optional<std::string> name;  // the header's name field
  bool place = false;               // --place: glyphs placed in the cell by their own boxes
  DeviceCoding codes = DeviceCoding::ShiftJis;  // --codes: the codes the file gives its glyphs
};

// What the conversion core is asked to keep and how, for a request.
ConversionOptions conversionOptions(const ConversionRequest& request);

// The closing step, once the input is closed: prints the closing lines (glyphs left out, a CHARS
// line that disagrees, what a subset kept and lacks, the block count), then refuses a font that
// a FONTX2 file cannot hold as it is, or writes the file at `outputPath`. Returns the exit status.
int finishConversion(const ConvertedFont& font, const ConversionRequest& request, const std::string& inputPath,
                     const std::string& outputPath, MessageSink& out);

// True when the output path names the open file on standard output ("-", /dev/stdout, or the
// file standard output was sent to): the font goes there, so the messages must not.
bool outputIsStandardOutput(const std::string& outputPath);

// Runs kestrow as the command line asks and returns the process exit status; every message goes
// to `out`. Fills `facts`, when given, with what was learnt of the font.
int runConverter(const CommandLine& line, MessageSink& out, FontFacts* facts = nullptr);
