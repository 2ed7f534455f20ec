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
    "                         convert the sample BDF font into a FONTX2 file (the package\n"
    "                         has it in /usr/share/doc/kestrow/examples/)\n"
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
    "stands under its code point up to U+FFFF, by code, and a single-byte file holds U+0000..U+00FF.\n"
    "The file does not record its coding. man kestrow has the details.\n";

// What a subset kept, and which of its characters the font has no glyph for.
void printSubsetLines(const ConvertedFont& font, const OnlyText& only, MessageSink& out) {
  out.print("\nkept " + std::to_string(font.glyphs.size()) + " of " +
            std::to_string(font.glyphs.size() + static_cast<std::size_t>(font.notSelected)) +
            " glyphs for the characters of " + only.path + "\n");
  std::vector<bool> kept(std::size_t{1} << 16, false);
  for (std::int32_t code : font.glyphs.codes()) kept[static_cast<std::size_t>(code)] = true;
  for (const CodeAlias& alias : font.aliases) kept[static_cast<std::size_t>(alias.code)] = true;
  std::size_t missing = 0;
  char32_t first = 0;
  for (const auto& [character, code] : only.characters) {
    if (code != NO_CODE && kept[static_cast<std::size_t>(code)]) continue;
    if (missing++ == 0) first = character;
  }
  if (missing == 0) return;
  out.print("\nno glyph for " + std::to_string(missing) + " characters of " + only.path + ", the first " +
            codePointName(first) + "\n");
}

// A glyph's value as a message names it: an outline font's code point (a single-byte code stands
// for its own), else the bitmap font's ENCODING.
std::string valueName(const ConvertedFont& font, std::int32_t value) {
  if (!font.fromOutline) return "ENCODING " + std::to_string(value);
  const bool shiftJisSingleByte = font.charset == Charset::SingleByte && font.coding == DeviceCoding::ShiftJis;
  const char32_t point = shiftJisSingleByte ? codePointOfSingleByte(value) : static_cast<char32_t>(value);
  return codePointName(point);
}

// The lines that close the reading, each only when it applies.
void printClosingLines(const ConvertedFont& font, const ConversionRequest& request, const FontLayout& layout,
                       std::size_t blockCount, MessageSink& out) {
  const bool byCodePoint = font.coding == DeviceCoding::Unicode;
  const std::string codeName = font.charset == Charset::SingleByte ? "single-byte code"
                               : byCodePoint                       ? "Unicode code point"
                                                                   : "Shift_JIS code";
  if (font.skippedNoCode > 0)
    out.print("\nskipped " + std::to_string(font.skippedNoCode) + " glyphs with no " + codeName +
              ", the first ENCODING " + std::to_string(font.firstSkippedValue) + "\n");
  if (font.aboveSixteenBits > 0)
    out.print("\nleft out " + std::to_string(font.aboveSixteenBits) + " glyphs above U+FFFF, the first " +
              codePointName(static_cast<char32_t>(font.firstAboveSixteenBits)) + "\n");
  if (font.upperHalfLeftOut > 0)
    out.print("\nleft out " + std::to_string(font.upperHalfLeftOut) + " glyphs at 80..FF, the first " +
              valueName(font, font.firstUpperHalfValue) +
              ": only a Latin-1 (ISO8859-1) font has U+0080..U+00FF there\n");
  if (font.skippedRepeated > 0)
    out.print("\nskipped " + std::to_string(font.skippedRepeated) + " glyphs whose " + codeName +
              " an earlier glyph holds, the first " + valueName(font, font.firstRepeatedValue) + "\n");
  if (font.declaredGlyphCount && *font.declaredGlyphCount != font.glyphsInInput)
    out.print("\nCHARS gives " + std::to_string(*font.declaredGlyphCount) + " glyphs, the input holds " +
              std::to_string(font.glyphsInInput) + "\n");
  if (request.only && font.glyphs.storing()) printSubsetLines(font, *request.only, out);
  if (font.drawnFromOutlines > 0 && font.strikeSize)
    out.print("\ndrew " + std::to_string(font.drawnFromOutlines) + " glyphs from outlines: the " +
              std::to_string(*font.strikeSize) + "-pixel strike lacks them\n");
  if (font.clippedGlyphs > 0)
    out.print("\nclipped " + std::to_string(font.clippedGlyphs) + " glyphs whose ink leaves the " +
              std::to_string(font.cell.width) + "x" + std::to_string(font.cell.height) + " cell, the first " +
              valueName(font, font.firstClippedValue) + "\n");
  if (layout.filledGaps > 0)
    out.print("\nfilled " + std::to_string(layout.filledGaps) + " gaps with " + std::to_string(layout.blankGlyphs) +
              " blank glyphs to stay within " + std::to_string(FONTX_MAX_BLOCKS) + " blocks\n");
  if (byCodePoint) out.print("\ncodes: Unicode code points (for libraries that look a glyph up by code point)\n");
  if (font.charset == Charset::SingleByte)
    out.print("\nsingle-byte:" + std::to_string(font.glyphs.size()) + "\n");  // codes that hold a glyph
  else
    out.print("\ntable:" + std::to_string(blockCount) + "\n");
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

int convert(const CommandLine& line, MessageSink& out, FontFacts* facts) {
  ConversionRequest request{line.charset, std::nullopt, line.name, line.place, line.codes};
  if (line.onlyPath) {
    request.only.emplace();
    if (const Status read = readOnlyText(*line.onlyPath, *request.only, line.codes); !read.isOk()) {
      out.print(read.message() + "\n");
      return EXIT_INPUT_OR_FONT_REFUSED;
    }
  }
  const bool fromStandardInput = isStandardStream(line.inputPath);
  const int input = fromStandardInput ? STDIN_FILENO : ::open(line.inputPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (input < 0) {
    const int error = errno;
    out.print(posixError("cannot open " + line.inputPath, error).message() + "\n");
    return EXIT_INPUT_OR_FONT_REFUSED;
  }
  const InputOutcome outcome = readInputFont(input, line, conversionOptions(request), out, facts);
  // Closed before the output is created, so input and output may be the same file.
  if (!fromStandardInput) ::close(input);
  switch (outcome.kind) {
    case InputOutcome::Kind::Failed:
      out.print(outcome.message);
      return EXIT_INPUT_OR_FONT_REFUSED;
    case InputOutcome::Kind::Misused:
      out.print("kestrow: " + outcome.message + "\n");
      out.print(USAGE);
      return EXIT_USAGE;
    case InputOutcome::Kind::Read:
      break;
  }
  return finishConversion(outcome.font, request, line.inputPath, line.outputPath, out);
}

}  // namespace

ConversionOptions conversionOptions(const ConversionRequest& request) {
  ConversionOptions options;
  options.charset = request.charset;
  options.coding = request.codes;
  if (request.only) options.onlyCodes = &request.only->codes;
  options.place = request.place;
  return options;
}

int finishConversion(const ConvertedFont& font, const ConversionRequest& request, const std::string& inputPath,
                     const std::string& outputPath, MessageSink& out) {
  if (font.codeSetForSingleByte) {
    out.print("kestrow: --only keeps double-byte characters; " + inputPath + " is a single-byte font\n");
    out.print(USAGE);
    return EXIT_USAGE;
  }
  if (font.unconvertedRegistry) {
    out.print("cannot convert " + inputPath + ": its character set is " + *font.unconvertedRegistry +
              "; kestrow converts JIS X 0208, ISO 10646 and single-byte fonts (--charset chooses one)\n");
    return EXIT_INPUT_OR_FONT_REFUSED;
  }
  const FontLayout layout = layoutOf(font);
  const std::size_t blockCount = blockCountOf(font, layout);
  printClosingLines(font, request, layout, blockCount, out);
  if (const Status fits = checkFontFits(font, blockCount); !fits.isOk()) {
    out.print("cannot convert " + inputPath + ": " + fits.message() + "\n");
    return EXIT_INPUT_OR_FONT_REFUSED;
  }
  FontxHeader header;
  if (request.name) header.name = *request.name;
  header.cell = font.cell;
  header.codeKind = font.charset == Charset::SingleByte ? FontxCodeKind::SingleByte : FontxCodeKind::DoubleByte;
  const Status written = writeOutput(outputPath, header, layout, font.glyphs);
  if (!written.isOk()) {
    out.print(written.message() + "\n");
    return EXIT_OUTPUT_FAILED;
  }
  return EXIT_WRITTEN;
}

bool outputIsStandardOutput(const std::string& outputPath) {
  if (isStandardStream(outputPath)) return true;
  return namesOpenFile(outputPath, STDOUT_FILENO);
}

int runConverter(const CommandLine& line, MessageSink& out, FontFacts* facts) {
  switch (line.action) {
    case CommandLine::Action::Help:
      out.print(HELP);
      return EXIT_WRITTEN;
    case CommandLine::Action::Version:
      out.print("kestrow " KESTROW_VERSION "\n");
      return EXIT_WRITTEN;
    case CommandLine::Action::Usage:
      if (!line.problem.empty()) out.print("kestrow: " + line.problem + "\n");
      out.print(USAGE);
      return EXIT_USAGE;
    case CommandLine::Action::Convert:
      break;
  }
  return convert(line, out, facts);
}
