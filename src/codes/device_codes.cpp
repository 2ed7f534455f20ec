// Characters to the codes of a FONTX2 pair: Shift_JIS (the single-byte file's, then CP932's two-byte
// codes) or Unicode code points.
#include "codes/device_codes.h"

#include "codes/charset.h"

namespace {

// Half-width katakana, U+FF61..U+FF9F: the single-byte codes A1..DF of JIS X 0201 and CP932.
constexpr char32_t HALF_WIDTH_FIRST = 0xFF61;
constexpr char32_t HALF_WIDTH_LAST = 0xFF9F;
constexpr std::int32_t HALF_WIDTH_FIRST_CODE = 0xA1;
constexpr std::int32_t HALF_WIDTH_LAST_CODE = HALF_WIDTH_FIRST_CODE + (HALF_WIDTH_LAST - HALF_WIDTH_FIRST);
// U+FFFF is a noncharacter, and 0xFFFF is the code that device programs take for "no glyph": no
// file holds it, so no character is coded by it.
constexpr char32_t LAST_SIXTEEN_BIT_CODE = 0xFFFE;

}  // namespace

DeviceCode deviceCodeOf(char32_t character, DeviceCoding coding) {
  if (coding == DeviceCoding::Unicode) {
    if (character < 0x100) return {CodeWidth::SingleByte, static_cast<std::int32_t>(character)};
    if (character <= LAST_SIXTEEN_BIT_CODE) return {CodeWidth::DoubleByte, static_cast<std::int32_t>(character)};
    return {};
  }
  if (character < 0x80) return {CodeWidth::SingleByte, static_cast<std::int32_t>(character)};
  if (character >= HALF_WIDTH_FIRST && character <= HALF_WIDTH_LAST)
    return {CodeWidth::SingleByte, static_cast<std::int32_t>(character - HALF_WIDTH_FIRST) + HALF_WIDTH_FIRST_CODE};
  const std::int32_t code = unicodeToShiftJis(static_cast<std::int32_t>(character));
  if (code == NO_CODE) return {};
  return {CodeWidth::DoubleByte, code};
}

char32_t codePointOfSingleByte(std::int32_t code) {
  if (code >= HALF_WIDTH_FIRST_CODE && code <= HALF_WIDTH_LAST_CODE)
    return static_cast<char32_t>(code - HALF_WIDTH_FIRST_CODE) + HALF_WIDTH_FIRST;
  return static_cast<char32_t>(code);
}

bool DeviceCodeReader::read(std::string_view piece, std::vector<CodedCharacter>& characters) {
  for (const char byte : piece) {
    if (decoder_.take(static_cast<std::uint8_t>(byte)))
      characters.push_back({decoder_.character(), deviceCodeOf(decoder_.character(), coding_)});
    else if (decoder_.failed())
      return false;
  }
  return !decoder_.failed();
}

bool DeviceCodeReader::finish() {
  decoder_.finish();
  return !decoder_.failed();
}

bool deviceCodesOf(std::string_view text, std::vector<CodedCharacter>& characters, std::size_t& faultOffset,
                   DeviceCoding coding) {
  DeviceCodeReader reader(coding);
  if (reader.read(text, characters) && reader.finish()) return true;
  faultOffset = reader.faultOffset();
  return false;
}
