// Generated BDF fonts for the tests.
#include "test_fonts.h"

// Every row of every glyph is the same hex string, so all glyphs share one bitmap.
std::string gridFont(int count, int size, const std::string& row, int codeStep) {
  const std::string box = std::to_string(size) + " " + std::to_string(size);
  std::string rows;
  for (int r = 0; r < size; ++r) rows += row + "\n";
  std::string text = "STARTFONT 2.1\nFONTBOUNDINGBOX " + box + " 0 -2\nCHARS " + std::to_string(count) + "\n";
  for (int i = 0; i < count; ++i) {
    const int index = i * codeStep;
    // Each JIS X 0208 row holds 94 cells from 0x21: with codeStep 1, glyph 95 lands in row 0x22,
    // cell 0x22, so its encoding is 0x2222 (8738).
    const int jis = (0x21 + index / 94) << 8 | (0x21 + index % 94);
    text += "STARTCHAR c\nENCODING " + std::to_string(jis) + "\nBBX " + box + " 0 -2\nBITMAP\n" + rows + "ENDCHAR\n";
  }
  return text + "ENDFONT\n";
}
