// libFuzzer target: the whole conversion on arbitrary bytes, checking every file it writes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <algorithm>
#include <vector>

#include "app/run.h"
#include "codes/code_blocks.h"
#include "fontx/fontx_reader.h"

namespace {

class DiscardMessages : public MessageSink {
 public:
  void print(std::string_view) override {}
};

[[noreturn]] void violated(const char* what) {
  std::fprintf(stderr, "invariant violated: %s\n", what);
  std::abort();
}

// One scratch folder for the whole fuzzing run, removed when the process exits.
char scratchFolder[] = "/tmp/kestrow-fuzz-XXXXXX";

std::string outputPath() {
  static const std::string path = [] {
    if (mkdtemp(scratchFolder) == nullptr) violated("no temporary folder");
    std::atexit([] {
      ::unlink((std::string(scratchFolder) + "/out.fnt").c_str());
      ::rmdir(scratchFolder);
    });
    return std::string(scratchFolder) + "/out.fnt";
  }();
  return path;
}

std::string readWhole(const std::string& path) {
  std::string bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, got);
    std::fclose(file);
  }
  return bytes;
}

// The file as written must pass every check of the FONTX2 reader and hold what was read: the
// cell, blocks that cover one code per glyph, and every glyph's bytes in input order.
void checkWrittenFile(const std::string& bytes, const BdfFont& font) {
  FontxContents file;
  if (!parseFontx(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), file).isOk())
    violated("the file fails the reader's checks");
  if (file.codeKind != FontxCodeKind::DoubleByte) violated("code kind");
  if (file.cell.width != font.cell.width || file.cell.height != font.cell.height) violated("cell size cut");
  if (file.blocks != blocksInInputOrder(font.glyphs.codes())) violated("block table");
  if (file.glyphCount != font.glyphs.size()) violated("blocks cover a different number of codes than glyphs");
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    const std::span<const std::uint8_t> glyph = font.glyphs.bitmap(i);
    if (glyph.size() != file.glyphSize ||
        !std::equal(glyph.begin(), glyph.end(), file.bytes.begin() + static_cast<long>(file.glyphOffset + i * file.glyphSize)))
      violated("glyph bytes");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = outputPath();
  ::unlink(path.c_str());
  DiscardMessages out;
  LineSource lines(std::string_view(reinterpret_cast<const char*>(data), size));
  const BdfFont font = readFont(lines, out);
  const int status = finishConversion(font, "fuzz.bdf", path, out);
  struct stat info {};
  const bool written = ::stat(path.c_str(), &info) == 0;
  if (status == EXIT_WRITTEN) {
    if (!written) violated("success without a file");
    checkWrittenFile(readWhole(path), font);
  } else if (status == EXIT_INPUT_OR_FONT_REFUSED) {
    if (written) violated("a refused font left a file");
  } else {
    violated("unexpected status");
  }
  return 0;
}
