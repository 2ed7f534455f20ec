// The character sets a BDF font's ENCODING values may be in, and their Shift_JIS codes.
#pragma once
#include <cstdint>
#include <string_view>

#include "codes/jis_to_sjis.h"

enum class Charset {
  JisX0208,  // ENCODING is the JIS code, row byte high
  Unicode,   // ENCODING is the ISO 10646 code point
};

// The character set a font declares with its CHARSET_REGISTRY, or the registry field of its
// XLFD name: a value beginning with ISO10646, in any case, is Unicode; anything else JIS X 0208.
Charset charsetOfRegistry(std::string_view registry);

// The two-byte CP932 code of a Unicode code point, or NO_CODE.
std::int32_t unicodeToShiftJis(std::int32_t codePoint);

// The Shift_JIS code of an ENCODING value in the character set, or NO_CODE.
inline std::int32_t shiftJisOf(Charset charset, std::int32_t encoding) {
  return charset == Charset::Unicode ? unicodeToShiftJis(encoding) : jisToShiftJis(encoding);
}
