// libFuzzer target: the whole conversion on arbitrary bytes, checking every file it writes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/run.h"
#include "fontx/fontx_writer.h"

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

// The file as written must describe itself: size, block count, codes per glyph, 16-bit codes.
void checkWrittenFile(const std::string& bytes, const FontRead& font) {
  auto u8 = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  if (bytes.size() < FONTX_HEADER_SIZE || bytes.compare(0, 6, "FONTX2") != 0) violated("header");
  const std::size_t blockCount = u8(17);
  if (blockCount != font.blocks.size()) violated("header block count differs from the table");
  const std::size_t rowBytes = (u8(14) + 7) / 8;
  const std::size_t glyphSize = rowBytes * u8(15);
  if (u8(14) != font.fontBox.width || u8(15) != font.fontBox.height) violated("cell size cut");
  if (bytes.size() != FONTX_HEADER_SIZE + FONTX_BLOCK_SIZE * blockCount + font.glyphs.size() * glyphSize)
    violated("file size");
  std::size_t codes = 0;
  for (std::size_t b = 0; b < blockCount; ++b) {
    const std::size_t at = FONTX_HEADER_SIZE + FONTX_BLOCK_SIZE * b;
    const int start = u8(at) | u8(at + 1) << 8;
    const int end = u8(at + 2) | u8(at + 3) << 8;
    if (start != font.blocks[b].start || end != font.blocks[b].end) violated("block code cut to 16 bits");
    if (end < start) violated("block ends before it starts");
    codes += static_cast<std::size_t>(end - start + 1);
  }
  if (codes != font.glyphs.size()) violated("blocks cover a different number of codes than glyphs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = outputPath();
  ::unlink(path.c_str());
  DiscardMessages out;
  FontRead font;
  LineSource lines(std::string_view(reinterpret_cast<const char*>(data), size));
  readFont(lines, out, font);
  const int status = writeFont(font, "fuzz.bdf", path, out);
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
