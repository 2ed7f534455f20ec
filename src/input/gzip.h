// Decompresses a gzip file into memory, up to a bound, so a small file that inflates without end
// (a gzip bomb) is refused rather than followed into memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/status.h"

// The most bytes a gzip file may decompress to: a BDF font of 255x255 glyphs for the whole
// JIS X 0208 grid is about 150 MB.
constexpr std::size_t GZIP_MAX_OUTPUT = std::size_t{512} << 20;

// Decompresses `compressed` (one or more gzip members) into `out`. Fails, with the reason, when
// the data is not whole gzip data, or when it would decompress to more than `maxOutput` bytes.
// Bytes after a whole member that do not start another (zero padding from a tape or a disk
// image, or anything else) are ignored, as gzip -d ignores them; `ignoredBytes`, when given,
// gets how many there were.
Status gunzip(std::span<const std::uint8_t> compressed, std::vector<std::uint8_t>& out,
              std::size_t maxOutput = GZIP_MAX_OUTPUT, std::size_t* ignoredBytes = nullptr);
