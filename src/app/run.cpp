// kestrow's run: the help and the version, or the command line's job with its events and report
// printed as they come.
#include "app/run.h"

#include <unistd.h>

#include "base/file_io.h"
#include "job/exit_status.h"
#include "job/job.h"
#include "job/options.h"
#include "job/report_text.h"

namespace {

// Examples first, then the options; the first line stays the usage, which tests and scripts read.
constexpr std::string_view HELP_START =
    "Usage: kestrow [OPTION]... <in> <out>\n"
    "\n"
    "Examples:\n"
    "  kestrow examples/sample.bdf sample.fnt\n"
    "                         convert the sample BDF font into a FONTX2 file, in the source's\n"
    "                         or the release's folder; from the package, in a folder of yours:\n"
    "                         kestrow /usr/share/doc/kestrow/examples/sample.bdf sample.fnt\n"
    "  kestrow --size 16 --only text.txt ipag.ttf IPAG16.FNT\n"
    "                         an outline font at 16 pixels, cut to the characters of text.txt\n"
    "  kestrow-dump --pair HALF.FNT FULL.FNT\n"
    "                         check that two files make a pair for a display library\n"
    "\n"
    "Options (before <in>):\n";

// After the options' lines, which the option table gives.
constexpr std::string_view HELP_END =
    "\n"
    "Converts the font <in> (BDF, PCF, either gzipped, or a TrueType or OpenType font) into the\n"
    "FONTX2 font <out>: double-byte with Shift_JIS codes, or single-byte for a single-byte font.\n"
    "<in> may be - for standard input, <out> - for standard output. A Unicode font, or one cut\n"
    "with --only, is laid out by code, in at most 255 blocks. A single-byte font (JIS X 0201,\n"
    "ISO 8859, ASCII) becomes a single-byte file of 256 glyphs. With --codes unicode every glyph\n"
    "stands under its code point below U+FFFF, by code, and a single-byte file holds U+0000..U+00FF.\n"
    "The file does not record its coding. man kestrow has the details.\n";

// The job's events as kestrow prints them: the reading's as they come, each conversion's report
// where it ends.
class PrintedJobEvents final : public JobEvents {
 public:
  explicit PrintedJobEvents(MessageSink& out) : out_(out), printed_(out) {}
  void cellTaken(const FontBox& cell) override { printed_.cellTaken(cell); }
  void glyphKept(std::int32_t code) override { printed_.glyphKept(code); }
  void glyphBoxDiffers(std::int32_t code) override { printed_.glyphBoxDiffers(code); }
  void conversionEnded(const ConversionReport& report) override { printReport(report, out_); }

 private:
  MessageSink& out_;
  PrintedEvents printed_;
};

}  // namespace

bool outputIsStandardOutput(const std::string& outputPath) {
  if (outputPath == STANDARD_STREAM) return true;
  return namesOpenFile(outputPath, STDOUT_FILENO);
}

int runConverter(const CommandLine& line, MessageSink& out, Env& env) {
  // Options after the paths would otherwise be dropped without a word, and the run go on as if
  // they had never been given.
  if (!line.ignoredOptions.empty())
    out.print("kestrow: ignored what follows <out> (" + line.ignoredOptions + "): options go before <in>\n");
  switch (line.action) {
    case CommandLine::Action::Help:
      out.print(std::string(HELP_START) + optionsHelp() + std::string(HELP_END));
      return EXIT_WRITTEN;
    case CommandLine::Action::Version:
      out.print("kestrow " KESTROW_VERSION "\n");
      return EXIT_WRITTEN;
    case CommandLine::Action::Usage: {
      const ConversionReport report = usageReport(line.problem);
      printReport(report, out);
      return report.status;
    }
    case CommandLine::Action::Convert:
      break;
  }
  PrintedJobEvents events(out);
  JobRequest request;
  request.settings = line.settings;
  request.input = line.inputPath;
  request.output = line.outputPath;
  request.env = &env;
  return runJob(request, events).status;
}
