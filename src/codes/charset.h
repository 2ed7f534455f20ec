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

// The two-byte CP932 code of a Unicode code point, or NO_CODE.
std::int32_t unicodeToShiftJis(std::int32_t codePoint);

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
