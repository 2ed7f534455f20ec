// One conversion, start to end: check the command line, read the font, close the input, then
// report the code blocks and write the FONTX2 file.
#include "app/run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "bdf/bdf_reader.h"
#include "codes/code_blocks.h"
#include "fontx/fontx_writer.h"

namespace {

constexpr std::string_view USAGE = "kestrow <in> <out>\n";

int refuse(MessageSink& out, const std::string& inputPath, const std::string& reason) {
  out.print("cannot convert " + inputPath + ": " + reason + "\n");
  return EXIT_INPUT_OR_FONT_REFUSED;
}

}  // namespace

void readFont(LineSource& input, MessageSink& out, FontRead& font) {
  CodeBlocks codeBlocks(font.blocks);
  BdfReader reader(font.fontBox, font.glyphs, codeBlocks, out);
  reader.read(input);
  font.sawFontBox = reader.sawFontBox();
}

int writeFont(const FontRead& font, const std::string& inputPath, const std::string& outputPath,
              MessageSink& out) {
  printBlockCount(font.blocks, out);

  // Nothing is written that would disagree with itself or with the input.
  if (!font.sawFontBox)
    return refuse(out, inputPath, "no FONTBOUNDINGBOX line, so no cell size: not a BDF font");
  std::string error;
  if (!fontFitsFontx(font.fontBox, font.blocks, font.glyphs, error))
    return refuse(out, inputPath, error);
  if (!writeFontx(outputPath, font.fontBox, font.blocks, font.glyphs, error)) {
    out.print(error + "\n");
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
  FontRead font;
  LineSource lines(input);
  readFont(lines, out, font);
  // Closed before the output is created, so input and output may be the same file.
  ::close(input);
  if (lines.readError() != 0) {
    out.print("\ncannot read " + inputPath + ": " + std::strerror(lines.readError()) + "\n");
    return EXIT_INPUT_OR_FONT_REFUSED;
  }
  return writeFont(font, inputPath, outputPath, out);
}
