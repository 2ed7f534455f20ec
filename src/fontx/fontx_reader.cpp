// FONTX2 reading: header, code kind 0 or 1, block table, and the checks that tie them to the size.
#include "fontx/fontx_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "base/file_io.h"
#include "base/hex.h"

namespace {

// The most that a header and block table take: everything before the first glyph.
constexpr std::size_t MAX_PREFIX =
    FONTX_DOUBLE_BYTE_HEADER_SIZE + FONTX_BLOCK_RECORD_SIZE * FONTX_MAX_BLOCKS;

// Printable ASCII as it stands, anything else as \xNN.
std::string printable(const std::uint8_t* bytes, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (bytes[i] >= 0x20 && bytes[i] < 0x7F) {
      text += static_cast<char>(bytes[i]);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", bytes[i]);
      text += escaped;
    }
  }
  return text;
}

Status shorterThanHeader(std::uint64_t size, std::size_t headerSize) {
  return Status::error("file size: " + std::to_string(size) + " bytes, shorter than the " +
                       std::to_string(headerSize) + "-byte header");
}

// Checks everything before the glyphs. `prefix` holds the file's first min(size, MAX_PREFIX)
// bytes, `size` is the file's size or, for a pipe, what has been read so far. Fills all of
// `font` but its bytes.
Status parseHeader(std::span<const std::uint8_t> prefix, std::uint64_t size, FontxContents& font) {
  if (size < FONTX_SINGLE_BYTE_HEADER_SIZE) return shorterThanHeader(size, FONTX_SINGLE_BYTE_HEADER_SIZE);
  if (std::memcmp(prefix.data(), FONTX_MAGIC.data(), FONTX_MAGIC.size()) != 0)
    return Status::error("magic: \"" + printable(prefix.data(), FONTX_MAGIC.size()) + "\", not \"" +
                         std::string(FONTX_MAGIC) + "\"");
  font = FontxContents{};
  font.fontName = printable(prefix.data() + FONTX_NAME_OFFSET, FONTX_NAME_SIZE);
  font.cell = FontBox{prefix[FONTX_WIDTH_OFFSET], prefix[FONTX_HEIGHT_OFFSET]};
  const int codeKind = prefix[FONTX_CODE_KIND_OFFSET];
  if (codeKind != 0 && codeKind != 1)
    return Status::error("code kind: " + std::to_string(codeKind) +
                         ", neither 0 (single-byte) nor 1 (double-byte)");
  font.codeKind = static_cast<FontxCodeKind>(codeKind);
  if (font.cell.width == 0 || font.cell.height == 0)
    return Status::error("cell: " + std::to_string(font.cell.width) + "x" +
                         std::to_string(font.cell.height) + " has no pixels");
  font.glyphSize = static_cast<std::size_t>(glyphSize(font.cell));

  if (font.codeKind == FontxCodeKind::SingleByte) {
    font.glyphOffset = FONTX_SINGLE_BYTE_HEADER_SIZE;
    font.glyphCount = FONTX_SINGLE_BYTE_GLYPHS;
    return Status::ok();
  }
  if (size < FONTX_DOUBLE_BYTE_HEADER_SIZE) return shorterThanHeader(size, FONTX_DOUBLE_BYTE_HEADER_SIZE);
  const std::size_t blockCount = prefix[FONTX_BLOCK_COUNT_OFFSET];
  font.glyphOffset = FONTX_DOUBLE_BYTE_HEADER_SIZE + FONTX_BLOCK_RECORD_SIZE * blockCount;
  if (size < font.glyphOffset)
    return Status::error("block count: the header counts " + std::to_string(blockCount) +
                         " blocks, but the file ends inside the block table (" + std::to_string(size) +
                         " bytes)");
  for (std::size_t b = 0; b < blockCount; ++b) {
    const std::uint8_t* record =
        prefix.data() + FONTX_DOUBLE_BYTE_HEADER_SIZE + FONTX_BLOCK_RECORD_SIZE * b;
    const CodeBlock block{readU16Le(record), readU16Le(record + 2)};
    if (block.end < block.start)
      return Status::error("block " + std::to_string(b + 1) + " of " + std::to_string(blockCount) +
                           ": ends at " + lowerHex(block.end) + ", below its start " + lowerHex(block.start));
    font.blocks.push_back(block);
    font.glyphCount += static_cast<std::size_t>(block.end - block.start + 1);
  }
  return Status::ok();
}

std::uint64_t expectedSize(const FontxContents& font) {
  return font.glyphOffset + std::uint64_t{font.glyphCount} * font.glyphSize;
}

// The last check: the glyphs fill the file exactly. `more` says that a pipe holds more than
// `size` bytes: it is read no further than one byte past what the header promises.
Status checkSize(const FontxContents& font, std::uint64_t size, bool more = false) {
  const std::uint64_t expected = expectedSize(font);
  if (size == expected && !more) return Status::ok();
  return Status::error("file size: " + std::string(more ? "more than " : "") + std::to_string(size) +
                       " bytes, but the header" +
                       (font.codeKind == FontxCodeKind::DoubleByte ? " and block table call" : " calls") +
                       " for " + std::to_string(expected) + " (" + std::to_string(font.glyphCount) +
                       " glyphs of " + std::to_string(font.glyphSize) + " bytes)");
}

// The whole file is read into memory: a header that promises more than the limit would cost
// that much memory first.
Status checkReadLimit(const FontxContents& font) {
  const std::uint64_t expected = expectedSize(font);
  if (expected <= FONTX_READ_LIMIT) return Status::ok();
  return Status::error("file size: the header and block table call for " + std::to_string(expected) + " bytes (" +
                       std::to_string(font.glyphCount) + " glyphs of " + std::to_string(font.glyphSize) +
                       " bytes), more than the " + std::to_string(FONTX_READ_LIMIT) + " bytes kestrow-dump reads");
}

}  // namespace

Status parseFontx(std::vector<std::uint8_t> bytes, FontxContents& font) {
  const std::span<const std::uint8_t> prefix(bytes.data(), std::min(bytes.size(), MAX_PREFIX));
  Status status = parseHeader(prefix, bytes.size(), font);
  if (status.isOk()) status = checkSize(font, bytes.size());
  if (status.isOk()) font.bytes = std::move(bytes);
  return status;
}

Status readFontxFile(const std::string& path, FontxContents& font) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return posixError("cannot open " + path, errno);
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  std::vector<std::uint8_t> bytes(MAX_PREFIX);
  Status status = Status::ok();
  const ReadResult prefix = readFully(fd, bytes.data(), bytes.size());
  bytes.resize(prefix.size);
  int readError = prefix.error;
  if (readError == 0) {
    // A regular file's size is known before its glyphs are read; a pipe's shows only by reading.
    // A prefix that ends early is the whole file, whatever its size said a moment ago.
    std::uint64_t size = bytes.size();
    if (regular && bytes.size() == MAX_PREFIX) size = std::max(size, static_cast<std::uint64_t>(info.st_size));
    status = parseHeader(bytes, size, font);
    if (status.isOk() && regular) status = checkSize(font, size);
    if (status.isOk()) status = checkReadLimit(font);
    if (status.isOk()) {
      const std::uint64_t expected = expectedSize(font);
      const BoundedRead rest = readBounded(fd, bytes, static_cast<std::size_t>(expected));
      readError = rest.error;
      if (readError == 0) status = checkSize(font, bytes.size(), rest.more);
    }
  }
  ::close(fd);
  if (readError != 0) return posixError("cannot read " + path, readError);
  if (!status.isOk()) return Status::error(path + ": " + status.message());
  font.bytes = std::move(bytes);
  return Status::ok();
}

const std::uint8_t* glyphBitmap(const FontxContents& font, std::int32_t code) {
  if (font.codeKind == FontxCodeKind::SingleByte) {
    if (code < 0 || code >= static_cast<std::int32_t>(FONTX_SINGLE_BYTE_GLYPHS)) return nullptr;
    return font.glyph(static_cast<std::size_t>(code));
  }
  std::size_t index = 0;
  for (const CodeBlock& block : font.blocks) {
    if (code >= block.start && code <= block.end)
      return font.glyph(index + static_cast<std::size_t>(code - block.start));
    index += static_cast<std::size_t>(block.end - block.start + 1);
  }
  return nullptr;
}

std::vector<std::int32_t> codesInOrder(const FontxContents& font) {
  std::set<std::int32_t> codes;
  if (font.codeKind == FontxCodeKind::SingleByte) {
    for (std::int32_t code = 0; code < static_cast<std::int32_t>(FONTX_SINGLE_BYTE_GLYPHS); ++code)
      codes.insert(code);
  }
  for (const CodeBlock& block : font.blocks)
    for (std::int32_t code = block.start; code <= block.end; ++code) codes.insert(code);
  return {codes.begin(), codes.end()};
}
