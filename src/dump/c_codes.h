// The C a device needs to draw one text with a FONTX2 file or pair: the device codes of exactly
// the text's characters, and the few functions that take a character from UTF-8 to its glyph.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/message_sink.h"
#include "base/status.h"
#include "codes/device_codes.h"
#include "fontx/fontx_reader.h"

// Why `name` cannot prefix the header's names, as "--c-codes NAME: reason"; empty when it can.
// The checks of --c-array's names, for NAME_next, NAME_code, NAME_glyph, NAME_codes and the
// macros NAME_NO_CODE and NAME_CODES_H (in upper case).
std::string cCodesNameProblem(std::string_view name);

// A text's characters against the files that draw it.
struct TextCodes {
  std::string path;  // what the messages call the text: its path, "standard input" for "-"
  // Each character that the files hold, once, ascending by code point, with its device code.
  std::vector<std::pair<char32_t, std::int32_t>> found;
  // Of those, the codes below 0x100 drawn from the double-byte file because the single-byte file
  // given leaves them blank, ascending.
  std::vector<std::int32_t> doubleByteBelow100;
  // Each character that they lack, once, in the order of the text.
  std::vector<char32_t> missing;
};

// Reads the UTF-8 text at `path` ("-": standard input) a piece at a time and looks each of its
// characters up as a device does (glyphInPair: a code below 0x100 in `half` where it has ink for
// it, any other in `full`; either may be null, not both); a character held only as a blank glyph
// that is not a space is missing. Control characters (U+0000..U+001F, U+007F..U+009F) are passed
// over: a device acts on a line end, it draws no glyph for it. Fails on a file that cannot be
// read and on text that is not UTF-8, naming the file and the byte's offset.
Status readTextCodes(const std::string& path, DeviceCoding coding, const FontxContents* half,
                     const FontxContents* full, TextCodes& codes);

// The header, to `out`: a first comment (what it is, the table's size, which file a code is
// drawn from), the include guard NAME_CODES_H, NAME_NO_CODE, the table of (code point, device
// code) pairs as uint16_t (for Unicode codes, where a code is its code point, a table of the
// missing code points instead, when there are any), the missing characters in a comment, and the
// static inline functions NAME_next, NAME_code, NAME_double_byte (which file draws a code) and
// NAME_glyph; plain C99 and C++, needing <stdint.h> and <stddef.h> only.
void printCCodesHeader(const std::string& name, const TextCodes& codes, DeviceCoding coding, MessageSink& out);
