// One conversion, start to end: check the command line, read the font, close the input, then
// report and write the FONTX2 file.
#include "app/run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/status.h"
#include "codes/code_blocks.h"
#include "fontx/fontx_format.h"
#include "fontx/fontx_writer.h"

namespace {

constexpr std::string_view USAGE = "kestrow <in> <out>\n";

// Nothing is written that would disagree with itself or with the input: a font is refused when
// a FONTX2 file cannot hold it as it is, or when the input did not hold all of it. The checks run
// in this order, and the first that fails gives the message.
Status checkFontFits(const BdfFont& font) {
  if (!font.sawFontBox) return Status::error("no FONTBOUNDINGBOX line, so no cell size: not a BDF font");
  if (!cellFitsFontx(font.cell)) {
    const bool widthOut = font.cell.width < 1 || font.cell.width > FONTX_MAX_CELL_SIZE;
    return Status::error(std::string("cell ") + (widthOut ? "width " : "height ") +
                         std::to_string(widthOut ? font.cell.width : font.cell.height) + " is outside 1.." +
                         std::to_string(FONTX_MAX_CELL_SIZE));
  }
  if (font.inputOrderBlockCount > FONTX_MAX_BLOCKS)
    return Status::error(std::to_string(font.inputOrderBlockCount) +
                         " code blocks, but a FONTX2 file holds at most " + std::to_string(FONTX_MAX_BLOCKS));
  if (font.unfinishedGlyphCode)
    return Status::error("the code blocks hold " + std::to_string(font.glyphs.size() + 1) + " codes but " +
                         std::to_string(font.glyphs.size()) +
                         " glyphs were read: a glyph has no ENDCHAR before the input ends");
  if (font.cutShort) return Status::error("the input ends before its ENDFONT line: it is cut short");
  return Status::ok();
}

// The lines that close the reading, each only when it applies.
void printClosingLines(const BdfFont& font, MessageSink& out) {
  if (font.skippedNoCode > 0)
    out.print("\nskipped " + std::to_string(font.skippedNoCode) +
              " glyphs with no Shift_JIS code, the first ENCODING " + std::to_string(font.firstSkippedEncoding) +
              "\n");
  if (font.charsCount && *font.charsCount != font.glyphsInInput)
    out.print("\nCHARS gives " + std::to_string(*font.charsCount) + " glyphs, the input holds " +
              std::to_string(font.glyphsInInput) + "\n");
  printBlockCount(font.inputOrderBlockCount, out);
}

bool isStandardStream(const std::string& path) { return path == STANDARD_STREAM; }

}  // namespace

BdfFont readFont(LineSource& input, MessageSink& out) {
  return readBdfFont(input, BdfReadOptions{FONTX_MAX_CELL_SIZE, FONTX_MAX_BLOCKS}, out);
}

int finishConversion(const BdfFont& font, const std::string& inputPath, const std::string& outputPath,
                     MessageSink& out) {
  printClosingLines(font, out);
  if (const Status fits = checkFontFits(font); !fits.isOk()) {
    out.print("cannot convert " + inputPath + ": " + fits.message() + "\n");
    return EXIT_INPUT_OR_FONT_REFUSED;
  }
  const FontLayout layout = inputOrderLayout(font.glyphs.codes());
  const Status written =
      isStandardStream(outputPath)
          ? writeFontxToDescriptor(STDOUT_FILENO, "standard output", font.cell, layout, font.glyphs)
          : writeFontxFile(outputPath, font.cell, layout, font.glyphs);
  if (!written.isOk()) {
    out.print(written.message() + "\n");
    return EXIT_OUTPUT_FAILED;
  }
  return EXIT_WRITTEN;
}

bool outputIsStandardOutput(int argc, const char* const* argv) {
  if (argc < 3) return false;
  if (isStandardStream(argv[2])) return true;
  struct stat output {}, standardOutput {};
  return ::stat(argv[2], &output) == 0 && ::fstat(STDOUT_FILENO, &standardOutput) == 0 &&
         output.st_dev == standardOutput.st_dev && output.st_ino == standardOutput.st_ino;
}

int runConverter(int argc, const char* const* argv, MessageSink& out) {
  if (argc < 3) {
    out.print(USAGE);
    return static_cast<int>(USAGE.size());  // 19: what printing the usage line reports
  }
  const std::string inputPath = argv[1];
  const std::string outputPath = argv[2];

  const bool fromStandardInput = isStandardStream(inputPath);
  const int input = fromStandardInput ? STDIN_FILENO : ::open(inputPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (input < 0) {
    out.print("cannot open " + inputPath + ": " + std::strerror(errno) + "\n");
    return EXIT_INPUT_OR_FONT_REFUSED;
  }
  LineSource lines(input);
  const BdfFont font = readFont(lines, out);
  // Closed before the output is created, so input and output may be the same file.
  if (!fromStandardInput) ::close(input);
  if (lines.readError() != 0) {
    out.print("\ncannot read " + inputPath + ": " + std::strerror(lines.readError()) + "\n");
    return EXIT_INPUT_OR_FONT_REFUSED;
  }
  return finishConversion(font, inputPath, outputPath, out);
}
