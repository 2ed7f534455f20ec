// One conversion, start to end: check the command line, read the font, close the input, then
// report and write the FONTX2 file.
#include "app/run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "app/font_input.h"
#include "base/file_io.h"
#include "base/hex.h"
#include "codes/device_codes.h"
#include "core/outline_conversion.h"
#include "fontx/fontx_format.h"
#include "fontx/fontx_writer.h"

namespace {

constexpr std::string_view USAGE = "kestrow <in> <out>\n";
static_assert(USAGE.size() == EXIT_USAGE, "the usage status is the usage line's length");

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

// What a subset kept, and which of its characters the font has no glyph for.
SubsetReport subsetOf(const ConvertedFont& font, const OnlyText& only) {
  SubsetReport subset;
  subset.text = only.path;
  subset.kept = static_cast<std::int64_t>(font.glyphs.size());
  subset.of = subset.kept + font.notSelected;
  std::vector<bool> kept(std::size_t{1} << 16, false);
  for (std::int32_t code : font.glyphs.codes()) kept[static_cast<std::size_t>(code)] = true;
  for (const CodeAlias& alias : font.aliases) kept[static_cast<std::size_t>(alias.code)] = true;
  for (const auto& [character, code] : only.characters) {
    if (code != NO_CODE && kept[static_cast<std::size_t>(code)]) continue;
    if (subset.missing++ == 0) subset.firstMissing = character;
  }
  return subset;
}

void printSubsetLines(const SubsetReport& subset, MessageSink& out) {
  out.print("\nkept " + std::to_string(subset.kept) + " of " + std::to_string(subset.of) +
            " glyphs for the characters of " + subset.text + "\n");
  if (subset.missing == 0) return;
  out.print("\nno glyph for " + std::to_string(subset.missing) + " characters of " + subset.text + ", the first " +
            codePointName(subset.firstMissing) + "\n");
}

// A glyph's value as a message names it: an outline font's code point (a single-byte code stands
// for its own), else the bitmap font's ENCODING.
std::string valueName(const ConversionReport& report, std::int32_t value) {
  if (!report.outline) return "ENCODING " + std::to_string(value);
  const bool shiftJisSingleByte = report.charset == Charset::SingleByte && report.coding == DeviceCoding::ShiftJis;
  const char32_t point = shiftJisSingleByte ? codePointOfSingleByte(value) : static_cast<char32_t>(value);
  return codePointName(point);
}

// The lines that close the reading, each only when it applies.
void printClosingLines(const ConversionReport& report, MessageSink& out) {
  const bool byCodePoint = report.coding == DeviceCoding::Unicode;
  const std::string codeName = report.charset == Charset::SingleByte ? "single-byte code"
                               : byCodePoint                         ? "Unicode code point"
                                                                     : "Shift_JIS code";
  if (report.bytesAfterGzip > 0)
    out.print("\nignored " + std::to_string(report.bytesAfterGzip) + " bytes after the gzip data\n");
  if (report.noCode.count > 0)
    out.print("\nskipped " + std::to_string(report.noCode.count) + " glyphs with no " + codeName +
              ", the first ENCODING " + std::to_string(report.noCode.first) + "\n");
  if (report.aboveSixteenBits.count > 0)  // above U+FFFF: five or six digits, as U+%X gives them
    out.print("\nleft out " + std::to_string(report.aboveSixteenBits.count) + " glyphs above U+FFFF, the first " +
              codePointName(static_cast<char32_t>(report.aboveSixteenBits.first)) + "\n");
  if (report.atNoGlyphCode > 0)
    out.print("\nleft out " + std::to_string(report.atNoGlyphCode) +
              " glyphs at U+FFFF: not a character, and its code 0xFFFF means \"no glyph\" to a device\n");
  if (report.upperHalf.count > 0)
    out.print("\nleft out " + std::to_string(report.upperHalf.count) + " glyphs at 80..FF, the first " +
              valueName(report, report.upperHalf.first) +
              ": only a Latin-1 (ISO8859-1) font has U+0080..U+00FF there\n");
  if (report.repeated.count > 0)
    out.print("\nskipped " + std::to_string(report.repeated.count) + " glyphs whose " + codeName +
              " an earlier glyph holds, the first " + valueName(report, report.repeated.first) + "\n");
  if (report.declaredGlyphCount && *report.declaredGlyphCount != report.glyphsInInput)
    out.print("\nCHARS gives " + std::to_string(*report.declaredGlyphCount) + " glyphs, the input holds " +
              std::to_string(report.glyphsInInput) + "\n");
  if (report.subset) printSubsetLines(*report.subset, out);
  if (report.drawnFromOutlines > 0 && report.strikeSize)
    out.print("\ndrew " + std::to_string(report.drawnFromOutlines) + " glyphs from outlines: the " +
              std::to_string(*report.strikeSize) + "-pixel strike lacks them\n");
  if (report.notInStrike.count > 0 && report.strikeSize)
    out.print("\nleft out " + std::to_string(report.notInStrike.count) + " glyphs: the " +
              std::to_string(*report.strikeSize) + "-pixel strike lacks them and the font has no outlines, the first " +
              valueName(report, report.notInStrike.first) + "\n");
  if (report.clipped.count > 0)
    out.print("\nclipped " + std::to_string(report.clipped.count) + " glyphs whose ink leaves the " +
              std::to_string(report.cell.width) + "x" + std::to_string(report.cell.height) + " cell, the first " +
              valueName(report, report.clipped.first) + "\n");
  if (report.filledGaps > 0)
    out.print("\nfilled " + std::to_string(report.filledGaps) + " gaps with " + std::to_string(report.blankGlyphs) +
              " blank glyphs to stay within " + std::to_string(FONTX_MAX_BLOCKS) + " blocks\n");
  if (byCodePoint) out.print("\ncodes: Unicode code points (for libraries that look a glyph up by code point)\n");
  if (report.singleByteCodes)
    out.print("\nsingle-byte:" + std::to_string(*report.singleByteCodes) + "\n");  // codes that hold a glyph
  else
    out.print("\ntable:" + std::to_string(report.blocks) + "\n");
}

bool isStandardStream(const std::string& path) { return path == STANDARD_STREAM; }

// The whole file at `outputPath`, replaced when complete, or written in place to standard output.
Status writeOutput(const std::string& outputPath, const FontxHeader& header, const FontLayout& layout,
                   const GlyphList& glyphs) {
  OutputFile output;
  if (isStandardStream(outputPath)) {
    output.useDescriptor(STDOUT_FILENO, "standard output");
  } else if (const Status opened = output.open(outputPath); !opened.isOk()) {
    return opened;
  }
  if (const Status written = writeFontx(output, header, layout, glyphs); !written.isOk()) return written;
  return output.commit();
}

int statusOf(RunProblem::Kind kind) {
  switch (kind) {
    case RunProblem::Kind::Usage: return EXIT_USAGE;
    case RunProblem::Kind::Refused: return EXIT_INPUT_OR_FONT_REFUSED;
    case RunProblem::Kind::OutputFailed: return EXIT_OUTPUT_FAILED;
  }
  return EXIT_INPUT_OR_FONT_REFUSED;
}

// Ends the report with a problem.
void fail(ConversionReport& report, RunProblem::Kind kind, std::string message, bool afterReading = false) {
  report.problem = RunProblem{kind, std::move(message), afterReading, std::nullopt};
  report.status = statusOf(kind);
}

// The --only text, from memory or from its file.
Status loadOnlyText(const OnlySetting& setting, DeviceCoding coding, OnlyText& only) {
  if (setting.text) return onlyTextOf(*setting.text, setting.path, only, coding);
  return readOnlyText(setting.path, only, coding);
}

}  // namespace

ConversionReport usageReport(std::string problem) {
  ConversionReport report;
  fail(report, RunProblem::Kind::Usage, std::move(problem));
  return report;
}

ConversionReport runConversion(const Settings& settings, const std::string& inputPath, const std::string& outputPath,
                               ConversionEvents& events, const PredrawnGlyphs* predrawn) {
  if (std::optional<std::string> problem = settingsProblem(settings)) return usageReport(std::move(*problem));
  ConversionReport report;
  std::optional<OnlyText> only;
  if (settings.only) {
    only.emplace();
    if (const Status read = loadOnlyText(*settings.only, settings.codes, *only); !read.isOk()) {
      fail(report, RunProblem::Kind::Refused, read.message());
      return report;
    }
  }
  const bool fromStandardInput = isStandardStream(inputPath);
  const int input = fromStandardInput ? STDIN_FILENO : ::open(inputPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (input < 0) {
    const int error = errno;
    fail(report, RunProblem::Kind::Refused, posixError("cannot open " + inputPath, error).message());
    return report;
  }
  InputOutcome outcome = readInputFont(input, inputPath, settings, only ? &only->codes : nullptr, events, predrawn);
  // Closed before the output is created, so input and output may be the same file.
  if (!fromStandardInput) ::close(input);
  report.outline = outcome.outline;
  report.strikes = std::move(outcome.strikes);
  report.bytesAfterGzip = outcome.bytesAfterGzip;
  switch (outcome.kind) {
    case InputOutcome::Kind::Failed:
      fail(report, RunProblem::Kind::Refused, std::move(outcome.message), outcome.afterReading);
      return report;
    case InputOutcome::Kind::Misused:
      fail(report, RunProblem::Kind::Usage, std::move(outcome.message));
      report.problem->option = outcome.misusedOption;
      return report;
    case InputOutcome::Kind::Read:
      break;
  }
  if (report.outline) report.baseline = outlineBaselineOf(outcome.font);
  finishConversion(outcome.font, settings, only ? &*only : nullptr, inputPath, outputPath, report);
  return report;
}

void finishConversion(const ConvertedFont& font, const Settings& settings, const OnlyText* only,
                      const std::string& inputPath, const std::string& outputPath, ConversionReport& report) {
  report.hasCell = font.hasCell;
  report.cell = font.cell;
  if (font.codeSetForSingleByte) {
    if (std::optional<Misuse> misuse = misuseFor(settings, FontKind::SingleByteBitmap, inputPath)) {
      fail(report, RunProblem::Kind::Usage, std::move(misuse->message));
      report.problem->option = misuse->option;
      return;
    }
  }
  if (font.unconvertedRegistry) {
    fail(report, RunProblem::Kind::Refused,
         "cannot convert " + inputPath + ": its character set is " + *font.unconvertedRegistry +
             "; kestrow converts JIS X 0208, ISO 10646 and single-byte fonts (--charset chooses one)");
    return;
  }
  const FontLayout layout = layoutOf(font);
  const std::size_t blockCount = blockCountOf(font, layout);
  reportReadFont(font, layout, blockCount, report);
  if (only && font.glyphs.storing()) report.subset = subsetOf(font, *only);
  if (const Status fits = checkFontFits(font, layout); !fits.isOk()) {
    fail(report, RunProblem::Kind::Refused, "cannot convert " + inputPath + ": " + fits.message());
    return;
  }
  FontxHeader header;
  if (settings.name) header.name = *settings.name;
  header.cell = font.cell;
  header.codeKind = font.charset == Charset::SingleByte ? FontxCodeKind::SingleByte : FontxCodeKind::DoubleByte;
  const Status written = writeOutput(outputPath, header, layout, font.glyphs);
  if (!written.isOk()) {
    fail(report, RunProblem::Kind::OutputFailed, written.message());
    return;
  }
  report.files.push_back(WrittenFile{outputPath, fontxSizeOf(font, layout)});
  report.status = EXIT_WRITTEN;
}

void printReport(const ConversionReport& report, MessageSink& out) {
  if (report.read) printClosingLines(report, out);
  if (!report.problem) return;
  const RunProblem& problem = *report.problem;
  if (problem.afterReading) out.print("\n");
  if (problem.kind != RunProblem::Kind::Usage) {
    out.print(problem.message + "\n");
    return;
  }
  if (!problem.message.empty()) out.print("kestrow: " + problem.message + "\n");
  out.print(USAGE);
}

bool outputIsStandardOutput(const std::string& outputPath) {
  if (isStandardStream(outputPath)) return true;
  return namesOpenFile(outputPath, STDOUT_FILENO);
}

int runConverter(const CommandLine& line, MessageSink& out) {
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
  PrintedEvents events(out);
  const ConversionReport report = runConversion(line.settings, line.inputPath, line.outputPath, events);
  printReport(report, out);
  return report.status;
}
