// kestrow's run: the help and the version, or the command line's job with its events and report
// printed as they come.
#include "app/run.h"

#include <unistd.h>

#include "base/file_io.h"
#include "job/exit_status.h"
#include "job/job.h"
#include "job/report_text.h"

namespace {

// Examples first, then the options; the first line stays the usage, which tests and scripts read.
constexpr std::string_view HELP =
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
    "Options (before <in>):\n"
    "  --charset jis|unicode|single\n"
    "                         read ENCODING values as JIS X 0208 codes, Unicode code points or\n"
    "                         single bytes (by default as the font's CHARSET_REGISTRY says)\n"
    "  --codes sjis|unicode   the codes the glyphs are found under: Shift_JIS (the default), for\n"
    "                         libraries that draw Japanese text from the pair, or Unicode code\n"
    "                         points, for libraries that look a glyph up by its code point\n"
    "  --only FILE            keep only the glyphs for the characters of FILE, a UTF-8 text\n"
    "  --name NAME            the font name in the file's header, 1 to 8 characters\n"
    "  --place                place bitmap glyphs in the cell by their own boxes\n"
    "  --size N               an outline font's pixel size, the cell's height (required)\n"
    "  --width W              an outline font's cell width (default N, or N/2 rounded up)\n"
    "  --single-byte          the single-byte companion of an outline font\n"
    "  --pair                 both files of an outline font, double-byte and single-byte, on one\n"
    "                         baseline, in the folder <out> under the 8.3 names the page gives\n"
    "  --baseline B           rows above the baseline (default: where most glyphs fit)\n"
    "  --outline              draw from outlines, ignoring bitmap strikes\n"
    "  --face N               the face of a font collection (default 0)\n"
    "  --help                 show this help\n"
    "  --version              show the version\n"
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
      out.print(HELP);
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
