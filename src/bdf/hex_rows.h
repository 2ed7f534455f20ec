// Decoding the rows of a BDF glyph's bitmap: lines of hex digits, two a byte, high digit first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// Decodes `count` bytes from a row's line. A character that is no hex digit, a line end included,
// counts as 0, and so does every position past the end of the line.
void decodeHexRow(std::string_view line, std::size_t count, std::uint8_t* out);

// What decodePlainRows() took: whole rows, and the characters they ran over.
struct PlainRows {
  std::size_t rows = 0;
  std::size_t characters = 0;
};

// How plain rows are decoded: the fastest way this processor has (AVX2 for rows of a multiple of
// 32 bytes, where there is AVX2), or the portable way whatever the processor, to compare them.
enum class RowDecoder { Fastest, Portable };

// Decodes rows of `rowBytes` bytes from `text` into `out`, at most `room` rows, for as long as
// each row is exactly its hex digits and a line end (LF or CR LF), all within `text`. The row
// after the last one taken may be left all zero; the rest of `out` is not touched.
PlainRows decodePlainRows(std::string_view text, std::size_t rowBytes, std::size_t room, std::uint8_t* out,
                          RowDecoder decoder = RowDecoder::Fastest);
