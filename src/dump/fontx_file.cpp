// FONTX2 reading: header, code kind 0 or 1, block table, and the checks that tie them to the size.
#include "dump/fontx_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

constexpr std::size_t SINGLE_BYTE_HEADER = 17;  // magic, name, width, height, code kind
constexpr std::size_t DOUBLE_BYTE_HEADER = 18;  // and the block count
constexpr std::size_t SINGLE_BYTE_GLYPHS = 256;

// Printable ASCII as it stands, anything else as \xNN.
std::string printable(const std::uint8_t* bytes, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    // Bytes 0x20 to 0x7E are copied as they stand and every other byte becomes four characters, so
    // the bytes 'A', 0x00 give "A\x00". A message built from file contents then stays on one line
    // of plain text.
    if (bytes[i] >= 0x20 && bytes[i] < 0x7F) {
      text += static_cast<char>(bytes[i]);
    } else {
      // "\xNN" is four characters plus the terminating zero, which fits in 8 bytes.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", bytes[i]);
      text += escaped;
    }
  }
  return text;
}

// Little-endian: the bytes 0x34, 0x12 at `at` give 0x1234. The caller keeps at + 1 inside the
// vector.
int readU16Le(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8;
}

}  // namespace

bool parseFontx(std::vector<std::uint8_t> bytes, FontxContents& font, std::string& error) {
  const std::size_t size = bytes.size();
  // This check comes first so that the reads of the magic, name, cell and code kind below stay
  // inside the vector.
  if (size < SINGLE_BYTE_HEADER)
    return fail(error, "file size: " + std::to_string(size) + " bytes, shorter than the " +
                           std::to_string(SINGLE_BYTE_HEADER) + "-byte header");
  if (std::memcmp(bytes.data(), "FONTX2", 6) != 0)
    return fail(error, "magic: \"" + printable(bytes.data(), 6) + "\", not \"FONTX2\"");
  // The result is reset only once the magic matches. A later failure leaves `font` partly filled,
  // so it holds a whole font only when this returns true.
  font = FontxContents{};
  font.fontName = printable(bytes.data() + 6, 8);
  font.cell = FontBox{bytes[14], bytes[15]};
  font.codeKind = bytes[16];
  if (font.codeKind != 0 && font.codeKind != 1)
    return fail(error, "code kind: " + std::to_string(font.codeKind) +
                           ", neither 0 (single-byte) nor 1 (double-byte)");
  // A cell with no pixels is refused before its glyph size is worked out and used for the size
  // check.
  if (font.cell.width == 0 || font.cell.height == 0)
    return fail(error, "cell: " + std::to_string(font.cell.width) + "x" +
                           std::to_string(font.cell.height) + " has no pixels");
  font.glyphSize = static_cast<std::size_t>(glyphSize(font.cell));

  if (font.codeKind == 0) {
    font.glyphOffset = SINGLE_BYTE_HEADER;
    font.glyphCount = SINGLE_BYTE_GLYPHS;
  } else {
    if (size < DOUBLE_BYTE_HEADER)
      return fail(error, "file size: " + std::to_string(size) + " bytes, shorter than the " +
                             std::to_string(DOUBLE_BYTE_HEADER) + "-byte header");
    // The block count is one byte, so there are at most 255 blocks and the table is at most 1020
    // bytes long.
    const std::size_t blockCount = bytes[17];
    // The glyphs start right after the table: with 3 blocks, at 18 + 12 = 30.
    font.glyphOffset = DOUBLE_BYTE_HEADER + 4 * blockCount;
    if (size < font.glyphOffset)
      return fail(error, "block count: the header counts " + std::to_string(blockCount) +
                             " blocks, but the file ends inside the block table (" +
                             std::to_string(size) + " bytes)");
    // Glyphs are stored block after block in table order, so the count is the sum of the block
    // lengths. Overlap and order between blocks are not checked here.
    for (std::size_t b = 0; b < blockCount; ++b) {
      const std::size_t at = DOUBLE_BYTE_HEADER + 4 * b;
      const CodeBlock block{readU16Le(bytes, at), readU16Le(bytes, at + 2)};
      if (block.end < block.start)
        return fail(error, "block " + std::to_string(b + 1) + " of " + std::to_string(blockCount) +
                               ": ends at " + lowerHex(block.end) + ", below its start " + lowerHex(block.start));
      font.blocks.push_back(block);
      // Both ends are inclusive: the block 0x8140..0x817E adds 0x3F = 63 glyphs.
      font.glyphCount += static_cast<std::size_t>(block.end - block.start + 1);
    }
  }
  // With 16-byte glyphs, a single-byte file must be exactly 17 + 256 * 16 = 4113 bytes.
  const std::size_t expected = font.glyphOffset + font.glyphCount * font.glyphSize;
  // An exact match refuses a file cut short and one with trailing bytes alike.
  if (size != expected)
    return fail(error, "file size: " + std::to_string(size) + " bytes, but the header" +
                           (font.codeKind == 1 ? " and block table call" : " calls") + " for " +
                           std::to_string(expected) + " (" + std::to_string(font.glyphCount) +
                           " glyphs of " + std::to_string(font.glyphSize) + " bytes)");
  // The bytes are moved in only after every check has passed.
  font.bytes = std::move(bytes);
  return true;
}

bool readFontxFile(const std::string& path, FontxContents& font, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return fail(error, "cannot open " + path + ": " + std::strerror(errno));
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  const bool failed = std::ferror(file) != 0;
  // errno is saved before fclose, which may change it.
  const int readErrno = errno;
  std::fclose(file);
  if (failed) return fail(error, "cannot read " + path + ": " + std::strerror(readErrno));
  // The parser's message is kept and prefixed with the path.
  if (!parseFontx(std::move(bytes), font, error)) return fail(error, path + ": " + error);
  return true;
}

const std::uint8_t* glyphBitmap(const FontxContents& font, std::int32_t code) {
  if (font.codeKind == 0) {
    if (code < 0 || code >= static_cast<std::int32_t>(SINGLE_BYTE_GLYPHS)) return nullptr;
    return font.bytes.data() + font.glyphOffset + static_cast<std::size_t>(code) * font.glyphSize;
  }
  // For code kind 1, `index` counts the glyphs of the blocks passed over, and the first block
  // holding the code wins. With blocks 0x8140..0x817E (63 glyphs) and 0x8180..0x81AC, code 0x8182
  // is glyph 63 + 2 = 65.
  std::size_t index = 0;
  for (const CodeBlock& block : font.blocks) {
    if (code >= block.start && code <= block.end)
      return font.bytes.data() + font.glyphOffset +
             (index + static_cast<std::size_t>(code - block.start)) * font.glyphSize;
    index += static_cast<std::size_t>(block.end - block.start + 1);
  }
  return nullptr;
}

std::vector<std::int32_t> codesInOrder(const FontxContents& font) {
  // A set both sorts the codes and drops those that overlapping blocks share.
  std::set<std::int32_t> codes;
  if (font.codeKind == 0) {
    // All 256 codes count for code kind 0, blank ones too. Its block table is empty, so the loop
    // below adds nothing.
    for (std::int32_t code = 0; code < static_cast<std::int32_t>(SINGLE_BYTE_GLYPHS); ++code) codes.insert(code);
  }
  for (const CodeBlock& block : font.blocks)
    for (std::int32_t code = block.start; code <= block.end; ++code) codes.insert(code);
  return {codes.begin(), codes.end()};
}
