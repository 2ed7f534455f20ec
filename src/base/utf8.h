// UTF-8 text to code points, whole or a byte at a time, and code points to UTF-8.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Decodes UTF-8 a byte at a time, so that a text may arrive in pieces of any size and a byte
// that begins no well-formed character (an overlong form, a surrogate, above U+10FFFF, a
// sequence cut short) is known as soon as it is read.
class Utf8Decoder {
 public:
  // Takes the text's next byte: true when it completes a character, then in `character()`.
  // After a fault it takes nothing more.
  bool take(std::uint8_t byte);
  // The text has ended: a character cut short is a fault.
  void finish();

  bool failed() const { return failed_; }
  char32_t character() const { return value_; }
  // The first byte of the character at fault, and its offset from the text's first byte.
  std::size_t faultOffset() const { return start_; }
  std::uint8_t faultByte() const { return lead_; }

 private:
  std::size_t taken_ = 0;  // bytes taken so far
  std::size_t start_ = 0;  // offset of the current character's first byte
  std::uint8_t lead_ = 0;  // that byte
  int pending_ = 0;        // continuation bytes still to come
  char32_t value_ = 0;
  bool failed_ = false;
};

// Decodes the whole text. False at the first byte that does not begin a well-formed character,
// whose offset goes to `badOffset`.
bool decodeUtf8(std::string_view text, std::vector<char32_t>& codePoints, std::size_t& badOffset);

// Appends the UTF-8 form of a code point (at most U+10FFFF, no surrogate) to `text`.
void appendUtf8(std::string& text, char32_t codePoint);
