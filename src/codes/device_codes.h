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

// How the files of a pair are coded, which the files themselves do not record. Shift_JIS: for
// the libraries that draw Japanese text from the pair. Unicode: for the libraries that look a
// glyph up by its code point.
enum class DeviceCoding { ShiftJis, Unicode };

struct DeviceCode {
  CodeWidth width = CodeWidth::None;
  std::int32_t code = NO_CODE;  // the byte 00..ff, or the two-byte CP932 code; NO_CODE for None
  bool operator==(const DeviceCode&) const = default;
};

// Shift_JIS: ASCII (below U+0080) as its byte and half-width katakana U+FF61..U+FF9F as A1..DF,
// from the single-byte file; any other character with a two-byte CP932 code, from the
// double-byte file; anything else has none.
// Unicode: the code point itself, from the single-byte file below U+0100 and from the
// double-byte file up to U+FFFE; a code point above U+FFFF has none (a FONTX2 code is 16 bits),
// and neither has U+FFFF, a noncharacter whose code 0xFFFF stands for "no glyph".
// A device that has no single-byte file looks a code below 0x100 up in the double-byte file.
DeviceCode deviceCodeOf(char32_t character, DeviceCoding coding = DeviceCoding::ShiftJis);

// The character that a single-byte code of the Shift_JIS coding stands for: A1..DF are half-width
// katakana U+FF61..U+FF9F, any other byte its own code point.
char32_t codePointOfSingleByte(std::int32_t code);

struct CodedCharacter {
  char32_t character;
  DeviceCode code;
  bool operator==(const CodedCharacter&) const = default;
};

// A UTF-8 text to device codes, read in pieces of any size: a character may straddle two.
class DeviceCodeReader {
 public:
  explicit DeviceCodeReader(DeviceCoding coding = DeviceCoding::ShiftJis) : coding_(coding) {}
  // Appends each character that the piece completes, with its code. False at the first byte
  // that begins no well-formed character; nothing after it is taken.
  bool read(std::string_view piece, std::vector<CodedCharacter>& characters);
  // The text has ended: false when it ended inside a character.
  bool finish();
  // The first byte of the character at fault, and its offset from the text's first byte.
  std::size_t faultOffset() const { return decoder_.faultOffset(); }
  std::uint8_t faultByte() const { return decoder_.faultByte(); }

 private:
  DeviceCoding coding_;
  Utf8Decoder decoder_;
};

// The whole text. False at the first byte that begins no well-formed character, whose offset
// goes to `faultOffset`.
bool deviceCodesOf(std::string_view text, std::vector<CodedCharacter>& characters, std::size_t& faultOffset,
                   DeviceCoding coding = DeviceCoding::ShiftJis);
