// The codes a display library looks characters up by in a FONTX2 pair, for one character, a
// whole UTF-8 text, or a text that arrives in pieces.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "codes/jis_to_sjis.h"

// Which file of a pair holds a character's glyph.
enum class CodeWidth { None, SingleByte, DoubleByte };

struct DeviceCode {
  CodeWidth width = CodeWidth::None;
  std::int32_t code = NO_CODE;  // the byte 00..ff, or the two-byte CP932 code; NO_CODE for None
  bool operator==(const DeviceCode&) const = default;
};

// ASCII (below U+0080) as its byte and half-width katakana U+FF61..U+FF9F as A1..DF, from the
// single-byte file; any other character with a two-byte CP932 code, from the double-byte file;
// anything else has none.
DeviceCode deviceCodeOf(char32_t character);

struct CodedCharacter {
  char32_t character;
  DeviceCode code;
  bool operator==(const CodedCharacter&) const = default;
};

// A UTF-8 text to device codes, read in pieces of any size: a character may straddle two.
class DeviceCodeReader {
 public:
  // Appends each character that the piece completes, with its code. False at the first byte
  // that begins no well-formed character; nothing after it is taken.
  bool read(std::string_view piece, std::vector<CodedCharacter>& characters);
  // The text has ended: false when it ended inside a character.
  bool finish();
  // The first byte of the character at fault, and its offset from the text's first byte.
  std::size_t faultOffset() const { return decoder_.faultOffset(); }
  std::uint8_t faultByte() const { return decoder_.faultByte(); }

 private:
  Utf8Decoder decoder_;
};

// The whole text. False at the first byte that begins no well-formed character, whose offset
// goes to `faultOffset`.
bool deviceCodesOf(std::string_view text, std::vector<CodedCharacter>& characters, std::size_t& faultOffset);
