// One conversion, start to end: check the command line, read the font, close the input, then
// report the code blocks and write the FONTX2 file.
#include "app/run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/hex.h"
#include "base/status.h"
#include "codes/code_blocks.h"
#include "fontx/fontx_format.h"
#include "fontx/fontx_writer.h"

namespace {

constexpr std::string_view USAGE = "kestrow <in> <out>\n";

// Nothing is written that would disagree with itself or with the input: a font is refused when
// a FONTX2 file cannot hold it as it is. The checks run in this order, and the first that fails
// gives the message.
Status checkFontFits(const BdfFont& font, const BlockTable& blocks) {
  if (!font.sawFontBox) return Status::error("no FONTBOUNDINGBOX line, so no cell size: not a BDF font");
  if (!cellFitsFontx(font.cell)) {
    const bool widthOut = font.cell.width < 1 || font.cell.width > FONTX_MAX_CELL_SIZE;
    return Status::error(std::string("cell ") + (widthOut ? "width " : "height ") +
                         std::to_string(widthOut ? font.cell.width : font.cell.height) + " is outside 1.." +
                         std::to_string(FONTX_MAX_CELL_SIZE));
  }
  if (blocks.size() > FONTX_MAX_BLOCKS)
    return Status::error(std::to_string(blocks.size()) + " code blocks, but a FONTX2 file holds at most " +
                         std::to_string(FONTX_MAX_BLOCKS));
  std::int64_t codes = 0;
  for (const CodeBlock& block : blocks) {
    if (block.start < 0 || block.start > FONTX_MAX_CODE || block.end < 0 || block.end > FONTX_MAX_CODE)
      return Status::error("code block " + lowerHex(block.start) + ".." + lowerHex(block.end) + " is outside 0.." +
                           lowerHex(FONTX_MAX_CODE) + ": an ENCODING value that is no JIS X 0208 code");
    codes += std::int64_t{block.end} - block.start + 1;
  }
  if (font.unfinishedGlyphCode)
    return Status::error("the code blocks hold " + std::to_string(codes) + " codes but " +
                         std::to_string(font.glyphs.size()) +
                         " glyphs were read: a glyph has no ENDCHAR before the input ends");
  return Status::ok();
}

}  // namespace

BdfFont readFont(LineSource& input, MessageSink& out) {
  return readBdfFont(input, BdfReadOptions{FONTX_MAX_CELL_SIZE}, out);
}

int finishConversion(const BdfFont& font, const std::string& inputPath, const std::string& outputPath,
                     MessageSink& out) {
  // The table counts the glyph that the input ended inside: its code was read.
  BlockTable blocks = blocksInInputOrder(font.glyphs.codes());
  if (font.unfinishedGlyphCode) appendCode(blocks, *font.unfinishedGlyphCode);
  printBlockCount(blocks, out);

  if (const Status fits = checkFontFits(font, blocks); !fits.isOk()) {
    out.print("cannot convert " + inputPath + ": " + fits.message() + "\n");
    return EXIT_INPUT_OR_FONT_REFUSED;
  }
  if (const Status written = writeFontxFile(outputPath, font.cell, blocks, font.glyphs); !written.isOk()) {
    out.print(written.message() + "\n");
    return EXIT_OUTPUT_FAILED;
  }
  return EXIT_WRITTEN;
}

int runConverter(int argc, const char* const* argv, MessageSink& out) {
  if (argc < 3) {
    out.print(USAGE);
    return static_cast<int>(USAGE.size());  // 19: what printing the usage line reports
  }
  const std::string inputPath = argv[1];
  const std::string outputPath = argv[2];

  const int input = ::open(inputPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (input < 0) {
    out.print("cannot open " + inputPath + ": " + std::strerror(errno) + "\n");
    return EXIT_INPUT_OR_FONT_REFUSED;
  }
  LineSource lines(input);
  const BdfFont font = readFont(lines, out);
  // Closed before the output is created, so input and output may be the same file.
  ::close(input);
  if (lines.readError() != 0) {
    out.print("\ncannot read " + inputPath + ": " + std::strerror(lines.readError()) + "\n");
    return EXIT_INPUT_OR_FONT_REFUSED;
  }
  return finishConversion(font, inputPath, outputPath, out);
}
