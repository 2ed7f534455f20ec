// Double-byte FONTX2 files built byte by byte, for the viewer's tests: a header and block table
// of any shape, consistent or not.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The header and block table of a double-byte FONTX2 file.
inline std::string doubleByteHeader(int width, int height, const std::vector<std::pair<int, int>>& blocks) {
  std::string file = "FONTX2TESTFONT";
  file += {static_cast<char>(width), static_cast<char>(height), 1, static_cast<char>(blocks.size())};
  for (const auto& [start, end] : blocks)
    file += {static_cast<char>(start & 0xFF), static_cast<char>(start >> 8), static_cast<char>(end & 0xFF),
             static_cast<char>(end >> 8)};
  return file;
}

// The whole file: the header, and a blank glyph for every code of the blocks.
inline std::string doubleByteFont(int width, int height, const std::vector<std::pair<int, int>>& blocks) {
  std::size_t glyphs = 0;
  for (const auto& [start, end] : blocks) glyphs += static_cast<std::size_t>(end - start + 1);
  return doubleByteHeader(width, height, blocks) +
         std::string(glyphs * static_cast<std::size_t>((width + 7) / 8 * height), '\0');
}
