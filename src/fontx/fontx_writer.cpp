// The FONTX2 writer: composes the header and block table, and hands them and the glyphs, in the
// layout's order, to the output.
#include "fontx/fontx_writer.h"

#include <string>

#include "base/gathered_output.h"

namespace {

// The header and, for code kind 1, the block table, as they start the file.
std::vector<std::uint8_t> fontxHeaderAndTable(const FontxHeader& header, const BlockTable& blocks) {
  std::vector<std::uint8_t> out(FONTX_MAGIC.begin(), FONTX_MAGIC.end());
  out.reserve(FONTX_DOUBLE_BYTE_HEADER_SIZE + FONTX_BLOCK_RECORD_SIZE * blocks.size());
  // Exactly FONTX_NAME_SIZE bytes, whatever the name: cut, or padded with spaces.
  std::string name = header.name.substr(0, FONTX_NAME_SIZE);
  name.resize(FONTX_NAME_SIZE, ' ');
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(static_cast<std::uint8_t>(header.cell.width & 0xFF));
  out.push_back(static_cast<std::uint8_t>(header.cell.height & 0xFF));
  out.push_back(static_cast<std::uint8_t>(header.codeKind));
  if (header.codeKind == FontxCodeKind::SingleByte) return out;
  out.push_back(static_cast<std::uint8_t>(blocks.size() & 0xFF));
  for (const CodeBlock& block : blocks) {
    appendU16Le(out, block.start);
    appendU16Le(out, block.end);
  }
  return out;
}

}  // namespace

Status writeFontx(WritableFile& output, const FontxHeader& header, const FontLayout& layout, const GlyphList& glyphs) {
  GatheredOutput out(output);
  const std::vector<std::uint8_t> fixedPart = fontxHeaderAndTable(header, layout.blocks);
  const std::vector<std::uint8_t> blank(glyphs.glyphSize(), 0);
  out.put(fixedPart);
  for (const std::uint32_t glyph : layout.glyphOrder)
    out.put(glyph == BLANK_GLYPH ? std::span<const std::uint8_t>(blank) : glyphs.bitmap(glyph));
  return out.finish();
}
