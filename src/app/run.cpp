// One conversion, start to end: check the command line, read the font, close the input.
#include "app/run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "bdf/bdf_reader.h"
#include "bdf/line_source.h"

namespace {

constexpr std::string_view USAGE = "kestrow <in> <out>\n";

class IgnoreCodes : public GlyphCodeListener {
 public:
  void glyphCodeRead(std::int32_t) override {}
  void inputEnded() override {}
};

}  // namespace

int runConverter(int argc, const char* const* argv, MessageSink& out) {
  if (argc < 3) {
    out.print(USAGE);
    return static_cast<int>(USAGE.size());  // 19: what printing the usage line reports
  }
  const std::string inputPath = argv[1];

  const int input = ::open(inputPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (input < 0) {
    out.print("cannot open " + inputPath + ": " + std::strerror(errno) + "\n");
    return EXIT_INPUT_OR_FONT_REFUSED;
  }
  FontBox fontBox;
  GlyphList glyphs;
  IgnoreCodes codes;
  BdfReader reader(fontBox, glyphs, codes, out);
  LineSource lines(input);
  reader.read(lines);
  ::close(input);
  if (lines.readError() != 0) {
    out.print("\ncannot read " + inputPath + ": " + std::strerror(lines.readError()) + "\n");
    return EXIT_INPUT_OR_FONT_REFUSED;
  }
  return EXIT_WRITTEN;
}
