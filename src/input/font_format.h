// Tells a font file's format by its first bytes, not by its name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

enum class FontFormat {
  Bdf,      // anything that is none of the binary formats below: read as BDF text
  Gzip,     // 1F 8B: decompressed, then told apart again
  Pcf,      // 01 'f' 'c' 'p'
  Outline,  // TrueType, OpenType, a collection, WOFF or WOFF2
};

// The most bytes formatOf() looks at.
constexpr std::size_t FORMAT_MAGIC_SIZE = 4;

// The format that the first bytes of a file (fewer when the file is shorter) announce.
FontFormat formatOf(std::span<const std::uint8_t> firstBytes);
