// Hex rows decoded sixteen or thirty-two bytes at a time with SSE2 and AVX2 where the processor
// has them, byte by byte elsewhere: most of the time a large BDF font takes.
#include "bdf/hex_rows.h"

#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__)
#include <immintrin.h>
#endif

namespace {

// Hex digit values; any other character, a line end included, counts as 0.
constexpr std::array<std::uint8_t, 256> HEX_VALUES = [] {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t c = '0'; c <= '9'; ++c) table[c] = static_cast<std::uint8_t>(c - '0');
  for (std::size_t c = 'a'; c <= 'f'; ++c) table[c] = static_cast<std::uint8_t>(c - 'a' + 10);
  for (std::size_t c = 'A'; c <= 'F'; ++c) table[c] = static_cast<std::uint8_t>(c - 'A' + 10);
  return table;
}();

std::uint8_t hexValue(char c) { return HEX_VALUES[static_cast<unsigned char>(c)]; }

// The byte that two hex digits give, high digit first.
std::uint8_t hexByte(const char* digits) {
  return static_cast<std::uint8_t>(hexValue(digits[0]) << 4 | hexValue(digits[1]));
}

#ifdef __SSE2__
// Sixteen characters to eight bytes, with the same rule as hexValue(): each 16-bit lane holds a
// pair, first digit low, and becomes first << 4 | second. `allHex` keeps set only the lanes of
// characters that are hex digits.
inline __m128i hexPairs(__m128i c, __m128i& allHex) {
  const __m128i digit = _mm_sub_epi8(c, _mm_set1_epi8('0'));
  const __m128i letter = _mm_sub_epi8(_mm_or_si128(c, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);  // digit <= 9
  const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
  allHex = _mm_and_si128(allHex, _mm_or_si128(isDigit, isLetter));
  const __m128i value = _mm_or_si128(_mm_and_si128(isDigit, digit),
                                     _mm_and_si128(isLetter, _mm_add_epi8(letter, _mm_set1_epi8(10))));
  return _mm_or_si128(_mm_slli_epi16(_mm_and_si128(value, _mm_set1_epi16(0x00FF)), 4), _mm_srli_epi16(value, 8));
}

// Sixteen bytes from thirty-two characters at a time, then eight from sixteen if that many are
// left: the bytes decoded, at most seven fewer than `count`.
inline std::size_t decodeHexWide(const char* digits, std::size_t count, std::uint8_t* out, __m128i& allHex) {
  std::size_t k = 0;
  for (; k + 16 <= count; k += 16) {
    const __m128i first = hexPairs(_mm_loadu_si128(reinterpret_cast<const __m128i*>(digits + 2 * k)), allHex);
    const __m128i second = hexPairs(_mm_loadu_si128(reinterpret_cast<const __m128i*>(digits + 2 * k + 16)), allHex);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(first, second));
  }
  if (k + 8 <= count) {
    const __m128i bytes = hexPairs(_mm_loadu_si128(reinterpret_cast<const __m128i*>(digits + 2 * k)), allHex);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(bytes, bytes));
    k += 8;
  }
  return k;
}
#endif

// Decodes `count` bytes from 2 x `count` characters, each pair high digit first.
inline void decodeHex(const char* digits, std::size_t count, std::uint8_t* out) {
  std::size_t k = 0;
#ifdef __SSE2__
  __m128i unused = _mm_setzero_si128();
  k = decodeHexWide(digits, count, out, unused);
  // At most seven bytes are left. Straight-line code: a loop here gets "vectorized" by the
  // compiler into something far slower than these few lookups.
  const std::size_t left = count - k;
  if (left & 4) {
    for (int i = 0; i < 4; ++i, ++k) out[k] = hexByte(digits + 2 * k);
  }
  if (left & 2) {
    out[k] = hexByte(digits + 2 * k);
    out[k + 1] = hexByte(digits + 2 * k + 2);
    k += 2;
  }
  if (left & 1) out[k] = hexByte(digits + 2 * k);
#else
  for (; k < count; ++k) out[k] = hexByte(digits + 2 * k);
#endif
}

// Hex digit values as HEX_VALUES has them, with NOT_HEX for every other character.
constexpr std::uint8_t NOT_HEX = 0x80;
constexpr std::array<std::uint8_t, 256> HEX_OR_NOT = [] {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t c = 0; c < 256; ++c) table[c] = NOT_HEX;
  for (std::size_t c = '0'; c <= '9'; ++c) table[c] = static_cast<std::uint8_t>(c - '0');
  for (std::size_t c = 'a'; c <= 'f'; ++c) table[c] = static_cast<std::uint8_t>(c - 'a' + 10);
  for (std::size_t c = 'A'; c <= 'F'; ++c) table[c] = static_cast<std::uint8_t>(c - 'A' + 10);
  return table;
}();

// As decodeHex(), when all 2 x `count` characters are hex digits; else false, with `out` left
// all zero. `out` must be all zero before.
inline bool decodeHexDigits(const char* digits, std::size_t count, std::uint8_t* out) {
  std::size_t k = 0;
  std::uint8_t bad = 0;
#ifdef __SSE2__
  __m128i allHex = _mm_set1_epi8(-1);
  k = decodeHexWide(digits, count, out, allHex);
  if (_mm_movemask_epi8(allHex) != 0xFFFF) bad = NOT_HEX;
#endif
  for (; k < count; ++k) {
    const std::uint8_t high = HEX_OR_NOT[static_cast<unsigned char>(digits[2 * k])];
    const std::uint8_t low = HEX_OR_NOT[static_cast<unsigned char>(digits[2 * k + 1])];
    bad |= high | low;
    out[k] = static_cast<std::uint8_t>(high << 4 | low);
  }
  if ((bad & NOT_HEX) == 0) return true;
  std::memset(out, 0, count);
  return false;
}

// Decodes rows of `rowBytes` bytes from `text` into `out`, at most `room` rows, for as long as
// each row is exactly its hex digits and a line end (LF or CR LF), all within `text`.
template <bool (*Decode)(const char*, std::size_t, std::uint8_t*)>
[[gnu::always_inline]] inline PlainRows plainRows(std::string_view text, std::size_t rowBytes, std::size_t room,
                                                  std::uint8_t* out) {
  const std::size_t digits = 2 * rowBytes;
  const char* row = text.data();
  const char* const end = row + text.size();
  PlainRows taken;
  for (; taken.rows < room; ++taken.rows, out += rowBytes) {
    const auto ahead = static_cast<std::size_t>(end - row);
    if (ahead <= digits) break;
    std::size_t length = digits + 1;
    if (row[digits] != '\n') {
      if (row[digits] != '\r' || ahead <= digits + 1 || row[digits + 1] != '\n') break;
      ++length;
    }
    if (!Decode(row, rowBytes, out)) break;
    row += length;
  }
  taken.characters = static_cast<std::size_t>(row - text.data());
  return taken;
}

PlainRows plainRowsOf(std::string_view text, std::size_t rowBytes, std::size_t room, std::uint8_t* out) {
  return plainRows<decodeHexDigits>(text, rowBytes, room, out);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__)
#define KESTROW_AVX2_ROWS 1
// Where the processor has AVX2, rows of a multiple of 32 bytes (the widest cells, 249 to 255
// pixels) are decoded 32 bytes from 64 digits at a time: the same rule as hexPairs(), in both
// 128-bit halves at once. Narrower rows gain nothing from it.
[[gnu::target("avx2")]] inline __m256i hexPairs256(__m256i c, __m256i& allHex) {
  const __m256i digit = _mm256_sub_epi8(c, _mm256_set1_epi8('0'));
  const __m256i letter = _mm256_sub_epi8(_mm256_or_si256(c, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('a'));
  const __m256i isDigit = _mm256_cmpeq_epi8(_mm256_min_epu8(digit, _mm256_set1_epi8(9)), digit);
  const __m256i isLetter = _mm256_cmpeq_epi8(_mm256_min_epu8(letter, _mm256_set1_epi8(5)), letter);
  allHex = _mm256_and_si256(allHex, _mm256_or_si256(isDigit, isLetter));
  const __m256i value = _mm256_or_si256(_mm256_and_si256(isDigit, digit),
                                        _mm256_and_si256(isLetter, _mm256_add_epi8(letter, _mm256_set1_epi8(10))));
  return _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(value, _mm256_set1_epi16(0x00FF)), 4),
                         _mm256_srli_epi16(value, 8));
}

// `count` is a multiple of 32.
[[gnu::target("avx2")]] inline bool decodeHexDigitsAvx2(const char* digits, std::size_t count, std::uint8_t* out) {
  __m256i allHex = _mm256_set1_epi8(-1);
  for (std::size_t k = 0; k < count; k += 32) {
    const __m256i first = hexPairs256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(digits + 2 * k)), allHex);
    const __m256i second =
        hexPairs256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(digits + 2 * k + 32)), allHex);
    // The pack works within each 128-bit half: the quarters come out 0, 2, 1, 3.
    const __m256i packed = _mm256_packus_epi16(first, second);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_permute4x64_epi64(packed, 0xD8));
  }
  if (static_cast<std::uint32_t>(_mm256_movemask_epi8(allHex)) == 0xFFFFFFFFu) return true;
  std::memset(out, 0, count);
  return false;
}

[[gnu::target("avx2")]] PlainRows plainRowsAvx2(std::string_view text, std::size_t rowBytes, std::size_t room,
                                                std::uint8_t* out) {
  return plainRows<decodeHexDigitsAvx2>(text, rowBytes, room, out);
}
#endif

// A row with fewer digits than it needs: positions past the end of the line's text count as 0.
[[gnu::noinline]] void decodeShortRow(std::string_view line, std::size_t count, std::uint8_t* out) {
  const auto digitAt = [&](std::size_t position) {
    return position < line.size() ? hexValue(line[position]) : 0;
  };
  for (std::size_t k = 0; k < count; ++k)
    out[k] = static_cast<std::uint8_t>(digitAt(2 * k) << 4 | digitAt(2 * k + 1));
}

}  // namespace

void decodeHexRow(std::string_view line, std::size_t count, std::uint8_t* out) {
  if (line.size() >= 2 * count)
    decodeHex(line.data(), count, out);
  else
    decodeShortRow(line, count, out);
}

PlainRows decodePlainRows(std::string_view text, std::size_t rowBytes, std::size_t room, std::uint8_t* out,
                          RowDecoder decoder) {
#ifdef KESTROW_AVX2_ROWS
  // The processor is asked once.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && rowBytes % 32 == 0 && decoder == RowDecoder::Fastest) return plainRowsAvx2(text, rowBytes, room, out);
#else
  (void)decoder;
#endif
  return plainRowsOf(text, rowBytes, room, out);
}
