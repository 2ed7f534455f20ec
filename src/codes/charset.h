// The character sets a BDF font's ENCODING values may be in, and their Shift_JIS codes.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "codes/jis_to_sjis.h"

enum class Charset {
  JisX0208,    // ENCODING is the JIS code, row byte high
  Unicode,     // ENCODING is the ISO 10646 code point
  SingleByte,  // ENCODING is the byte: JIS X 0201, ISO 8859, ISO 646, ASCII
};

// The character set a font declares with its CHARSET_REGISTRY, or the registry field of its
// XLFD name, compared without regard to case: a value beginning with ISO10646 is Unicode; one
// beginning with JISX0201, ISO8859 or ISO646, or ASCII itself, is single-byte; one beginning
// with JISX0208 or JISC6226 (the 1978 edition's name), or an empty or blank one, is JIS X 0208. Any
// other set (JIS X 0212, GB 2312, KS C 5601, ...) is none of these.
std::optional<Charset> charsetOfRegistry(std::string_view registry);

// True when a single-byte font's registry and encoding declare Latin-1 (ISO8859 with encoding 1,
// or the registry ISO8859-1 itself), compared without regard to case: the one 8-bit set whose
// upper half is U+0080..U+00FF.
bool isLatin1(std::string_view registry, std::optional<std::string_view> encoding);

// The two-byte CP932 code of a Unicode code point, or NO_CODE.
std::int32_t unicodeToShiftJis(std::int32_t codePoint);

// The Unicode code points of a JIS X 0208 cell: what glibc's iconv gives for its Shift_JIS bytes
// in CP932 (`first`) and, where SHIFT_JIS gives another one, that one too (`second`, as for the
// wave dash: U+FF5E in CP932, U+301C in SHIFT_JIS). `first` is SHIFT_JIS's where only it has one;
// NO_CODE where neither has. All lie below U+10000.
struct JisCodePoints {
  std::int32_t first = NO_CODE;
  std::int32_t second = NO_CODE;
};
JisCodePoints jisToUnicode(std::int32_t jisCode);

// The code of an ENCODING value in the output file, or NO_CODE: its Shift_JIS code for a
// double-byte character set, the byte itself (0..255) for a single-byte one.
inline std::int32_t codeOf(Charset charset, std::int32_t encoding) {
  switch (charset) {
    case Charset::Unicode:
      return unicodeToShiftJis(encoding);
    case Charset::SingleByte:
      return encoding >= 0 && encoding <= 0xFF ? encoding : NO_CODE;
    case Charset::JisX0208:
      break;
  }
  return jisToShiftJis(encoding);
}
