// UTF-8 text to code points, whole or as it arrives.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Decodes UTF-8 that arrives in pieces of any size: a character cut by the end of a piece is
// completed by the next. What it accepts is what the Unicode standard calls well-formed; it
// stops at the first byte that begins no well-formed character (an overlong form, a surrogate,
// above U+10FFFF, a sequence cut short).
class Utf8Stream {
 public:
  // Decodes the piece, appending its characters to `codePoints`. False at a bad byte; the
  // stream then takes nothing more.
  bool feed(std::string_view piece, std::vector<char32_t>& codePoints);
  // The text has ended: false when it ends inside a character.
  bool finish();
  // Where the bad byte is, counted from the start of the whole text, and its value.
  std::uint64_t badOffset() const { return badOffset_; }
  std::uint8_t badByte() const { return badByte_; }

 private:
  bool fail(std::uint64_t offset, std::uint8_t byte);

  std::uint8_t pending_[4] = {};  // the start of a character cut by the end of a piece
  std::size_t pendingLength_ = 0;
  std::uint64_t pendingOffset_ = 0;
  std::uint64_t offset_ = 0;  // of the next byte fed
  bool failed_ = false;
  std::uint64_t badOffset_ = 0;
  std::uint8_t badByte_ = 0;
};

// Decodes the whole text. False at the first byte that does not begin a well-formed character,
// whose offset goes to `badOffset`.
bool decodeUtf8(std::string_view text, std::vector<char32_t>& codePoints, std::size_t& badOffset);
