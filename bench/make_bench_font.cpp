// Writes fonts and texts for benchmarks:
//   make_bench_font <size> <out.bdf>            a full-grid JIS X 0208 font (94 x 94 = 8836 glyphs)
//   make_bench_font --unicode <size> <out.bdf>  a Unicode font of as many glyphs: the 8836 lowest
//                                               code points that CP932 has two-byte codes for
//   make_bench_font --refused <size> <out.bdf>  the grid twice, first backwards (each glyph a code
//                                               block of its own: refused for its blocks), then in
//                                               order: a font certain to be refused early on
//   make_bench_font --text <count> <out.txt>    the first <count> kanji of JIS X 0208 in UTF-8
// Glyph rows are random; the cell is <size> pixels square.
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Converts one character with iconv; "" when it has none.
std::string convert(iconv_t converter, std::string in) {
  char out[16];
  char* inPtr = in.data();
  char* outPtr = out;
  size_t inLeft = in.size(), outLeft = sizeof out;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return "";
  return std::string(out, static_cast<std::size_t>(outPtr - out));
}

std::string utf32(unsigned codePoint) {
  return {static_cast<char>(codePoint), static_cast<char>(codePoint >> 8), static_cast<char>(codePoint >> 16), 0};
}

// The ENCODING values of the font's glyphs.
std::vector<int> encodings(bool unicode) {
  std::vector<int> values;
  if (!unicode) {
    for (int row = 0x21; row <= 0x7E; ++row)
      for (int cell = 0x21; cell <= 0x7E; ++cell) values.push_back(row << 8 | cell);
    return values;
  }
  iconv_t toCp932 = iconv_open("CP932", "UTF-32LE");
  for (unsigned codePoint = 0x80; values.size() < 8836 && codePoint <= 0xFFFF; ++codePoint) {
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) continue;
    if (convert(toCp932, utf32(codePoint)).size() == 2) values.push_back(static_cast<int>(codePoint));
  }
  iconv_close(toCp932);
  return values;
}

int writeText(int count, const char* path) {
  std::FILE* out = std::fopen(path, "w");
  if (out == nullptr) {
    std::perror(path);
    return 1;
  }
  iconv_t toUtf8 = iconv_open("UTF-8", "EUC-JP");
  int written = 0;
  for (int row = 0x30; row <= 0x7E && written < count; ++row) {
    for (int cell = 0x21; cell <= 0x7E && written < count; ++cell) {
      const std::string character = convert(toUtf8, {static_cast<char>(row | 0x80), static_cast<char>(cell | 0x80)});
      if (character.empty()) continue;
      std::fputs(character.c_str(), out);
      if (++written % 40 == 0) std::fputc('\n', out);
    }
  }
  iconv_close(toUtf8);
  return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--text") == 0) return writeText(std::atoi(argv[2]), argv[3]);
  const bool unicode = argc == 4 && std::strcmp(argv[1], "--unicode") == 0;
  const bool refused = argc == 4 && std::strcmp(argv[1], "--refused") == 0;
  if (unicode || refused) ++argv, --argc;
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_bench_font [--unicode|--refused] <cell size in pixels> <out.bdf>\n"
                         "       make_bench_font --text <count> <out.txt>\n");
    return 2;
  }
  const int size = std::atoi(argv[1]);
  if (size < 1 || size > 255) {
    std::fprintf(stderr, "cell size %d is outside 1..255\n", size);
    return 2;
  }
  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  const int rowBytes = (size + 7) / 8;
  // Bits past the cell's width stay 0, as a tidy font has them.
  const unsigned lastByteMask = size % 8 == 0 ? 0xFF : (0xFF << (8 - size % 8)) & 0xFF;
  const int descent = size / 8;
  const char* registry = unicode ? "ISO10646" : "JISX0208.1983";
  const char* nameRegistry = unicode ? "iso10646" : "jisx0208.1983";
  const char* encoding = unicode ? "1" : "0";
  std::vector<int> codes = encodings(unicode);
  if (refused) {
    const std::vector<int> backwards(codes.rbegin(), codes.rend());
    codes.insert(codes.begin(), backwards.begin(), backwards.end());
  }
  std::fprintf(out,
               "STARTFONT 2.1\nFONT -kestrow-bench-medium-r-normal--%d-%d-75-75-C-%d-%s-%s\n"
               "SIZE %d 75 75\nFONTBOUNDINGBOX %d %d 0 %d\nSTARTPROPERTIES 4\n"
               "CHARSET_REGISTRY \"%s\"\nCHARSET_ENCODING \"%s\"\nFONT_ASCENT %d\n"
               "FONT_DESCENT %d\nENDPROPERTIES\nCHARS %zu\n",
               size, size * 10, size * 10, nameRegistry, encoding, size, size, size, -descent, registry, encoding,
               size - descent, descent, codes.size());
  std::mt19937 random(20261212);
  static const char HEX[] = "0123456789ABCDEF";
  std::string row(static_cast<std::size_t>(2 * rowBytes + 1), '\n');
  for (const int code : codes) {
    std::fprintf(out, "STARTCHAR %04x\nENCODING %d\nSWIDTH 1000 0\nDWIDTH %d 0\nBBX %d %d 0 %d\nBITMAP\n",
                 code, code, size, size, size, -descent);
    for (int y = 0; y < size; ++y) {
      for (int k = 0; k < rowBytes; ++k) {
        unsigned byte = random() & 0xFF;
        if (k == rowBytes - 1) byte &= lastByteMask;
        row[2 * k] = HEX[byte >> 4];
        row[2 * k + 1] = HEX[byte & 15];
      }
      std::fwrite(row.data(), 1, row.size(), out);
    }
    std::fputs("ENDCHAR\n", out);
  }
  std::fputs("ENDFONT\n", out);
  return std::fclose(out) == 0 ? 0 : 1;
}
