// The words a job's report is shown in, the same on the command line and in the page: the lines
// that close a conversion, then its refusal or its usage error.
#pragma once
#include <string_view>

#include "base/message_sink.h"
#include "job/conversion_report.h"
#include "job/exit_status.h"

// The usage line, printed after a usage error.
inline constexpr std::string_view USAGE = "kestrow <in> <out>\n";
static_assert(USAGE.size() == EXIT_USAGE, "the usage status is the usage line's length");

// Prints what the report says after the reading's events, as kestrow says it: the closing lines
// (glyphs left out, a CHARS line that disagrees, what a subset kept and lacks, the block count),
// then the refusal or the usage error.
void printReport(const ConversionReport& report, MessageSink& out);
