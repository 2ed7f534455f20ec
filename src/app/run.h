// The converter's run: command line, reading the font into the conversion core, and the closing
// step.
#pragma once
#include <string>

#include "app/command_line.h"
#include "app/exit_status.h"
#include "app/font_input.h"
#include "app/only_text.h"
#include "base/message_sink.h"
#include "base/status.h"
#include "core/conversion.h"
#include "core/conversion_events.h"
#include "core/conversion_report.h"
#include "core/settings.h"

// "-" as a path: standard input for <in>, standard output for <out>.
constexpr std::string_view STANDARD_STREAM = "-";

// One conversion, from the settings to the file: checks the settings, reads the --only text and
// the font `inputPath` ("-": standard input), closes the font, then writes the FONTX2 file at
// `outputPath` ("-": standard output), replaced when complete. Tells `events` what the reading
// does and returns what happened; prints nothing. `predrawn`: see readInputFont.
ConversionReport runConversion(const Settings& settings, const std::string& inputPath, const std::string& outputPath,
                               ConversionEvents& events, const PredrawnGlyphs* predrawn = nullptr);

// The report of a usage error: the line the usage line follows, or none (too few paths).
ConversionReport usageReport(std::string problem);

// The closing step, once the input is closed: refuses a font that a FONTX2 file cannot hold as it
// is, or writes the file at `outputPath`; fills `report` with the font's closing facts, the file
// and the refusal. `only` is the --only text the font was read with, if any.
void finishConversion(const ConvertedFont& font, const Settings& settings, const OnlyText* only,
                      const std::string& inputPath, const std::string& outputPath, ConversionReport& report);

// Prints what the report says after the reading's events, as kestrow says it: the closing lines
// (glyphs left out, a CHARS line that disagrees, what a subset kept and lacks, the block count),
// then the refusal or the usage error.
void printReport(const ConversionReport& report, MessageSink& out);

// True when the output path names the open file on standard output ("-", /dev/stdout, or the
// file standard output was sent to): the font goes there, so the messages must not.
bool outputIsStandardOutput(const std::string& outputPath);

// Runs kestrow as the command line asks and returns the process exit status; every message goes
// to `out`.
int runConverter(const CommandLine& line, MessageSink& out);
