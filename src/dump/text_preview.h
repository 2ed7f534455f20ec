// A text drawn as a display library draws it with a FONTX2 file or a pair of them.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "codes/device_codes.h"
#include "dump/glyph_pictures.h"
#include "fontx/fontx_reader.h"

struct TextPreview {
  Picture picture{0, 0};
  std::size_t missing = 0;   // characters drawn as an empty box
  std::vector<char32_t> missingCharacters;  // each of them once, in order of first appearance
};

// Draws the UTF-8 text, side by side, as a device does: each character's glyph as glyphInPair
// finds it, a code below 0x100 from the single-byte file `half` where it has ink for it, any
// other from the double-byte file `full`. Shift_JIS codes: ASCII as it is and half-width katakana
// U+FF61..U+FF9F as A1..DF, other characters by their CP932 two-byte code. Unicode codes: each
// character by its code point (U+FFFF and above have none). A newline starts a new line, one
// pixel below. A character that the files lack, or hold only blank when it is not a space, is an
// empty box the width of the double-byte file's cell (of the single-byte file's when it is alone). Either file may be null, not
// both; the two must be of one height. Fails on text that is not UTF-8, and on a picture above
// MAX_PICTURE_PIXELS.
Status previewText(std::string_view text, const FontxContents* half, const FontxContents* full, TextPreview& preview,
                   DeviceCoding coding = DeviceCoding::ShiftJis);
