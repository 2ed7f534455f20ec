// Writes a full-grid JIS X 0208 BDF font (94 x 94 = 8836 glyphs) of random rows, for benchmarks.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_bench_font <cell size in pixels> <out.bdf>\n");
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
  std::fprintf(out,
               "STARTFONT 2.1\nFONT -kestrow-bench-medium-r-normal--%d-%d-75-75-C-%d-jisx0208.1983-0\n"
               "SIZE %d 75 75\nFONTBOUNDINGBOX %d %d 0 %d\nSTARTPROPERTIES 4\n"
               "CHARSET_REGISTRY \"JISX0208.1983\"\nCHARSET_ENCODING \"0\"\nFONT_ASCENT %d\n"
               "FONT_DESCENT %d\nENDPROPERTIES\nCHARS 8836\n",
               size, size * 10, size * 10, size, size, size, -descent, size - descent, descent);
  std::mt19937 random(20261212);
  static const char HEX[] = "0123456789ABCDEF";
  std::string row(static_cast<std::size_t>(2 * rowBytes + 1), '\n');
  for (int jisRow = 0x21; jisRow <= 0x7E; ++jisRow) {
    for (int cell = 0x21; cell <= 0x7E; ++cell) {
      const int code = jisRow << 8 | cell;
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
  }
  std::fputs("ENDFONT\n", out);
  return std::fclose(out) == 0 ? 0 : 1;
}
