// A strict UTF-8 decoder: what it accepts is what the Unicode standard calls well-formed.
#include "base/utf8.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int INCOMPLETE = 0;
constexpr int MALFORMED = -1;

// Decodes the character at the start of `bytes`: its length, INCOMPLETE when the bytes end
// before it does (and are right so far), or MALFORMED.
int decodeOne(const std::uint8_t* bytes, std::size_t available, char32_t& value) {
  const std::uint8_t lead = bytes[0];
  int length = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    value = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
    smallest = 0x10000;
  } else {
    return MALFORMED;
  }
  const std::size_t present = std::min(available, static_cast<std::size_t>(length));
  for (std::size_t k = 1; k < present; ++k) {
    if ((bytes[k] & 0xC0) != 0x80) return MALFORMED;
    value = value << 6 | (bytes[k] & 0x3Fu);
  }
  if (present < static_cast<std::size_t>(length)) return INCOMPLETE;
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return MALFORMED;
  return length;
}

}  // namespace

bool Utf8Stream::fail(std::uint64_t offset, std::uint8_t byte) {
  failed_ = true;
  badOffset_ = offset;
  badByte_ = byte;
  return false;
}

bool Utf8Stream::feed(std::string_view piece, std::vector<char32_t>& codePoints) {
  if (failed_) return false;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(piece.data());
  std::size_t i = 0;
  // First the character that the last piece cut, completed from this one.
  while (pendingLength_ > 0 && i < piece.size()) {
    pending_[pendingLength_++] = bytes[i++];
    char32_t value = 0;
    const int length = decodeOne(pending_, pendingLength_, value);
    if (length == MALFORMED) return fail(pendingOffset_, pending_[0]);
    if (length == INCOMPLETE) continue;
    codePoints.push_back(value);
    pendingLength_ = 0;
  }
  for (; i < piece.size();) {
    char32_t value = 0;
    const int length = decodeOne(bytes + i, piece.size() - i, value);
    if (length == MALFORMED) return fail(offset_ + i, bytes[i]);
    if (length == INCOMPLETE) {
      pendingLength_ = piece.size() - i;
      pendingOffset_ = offset_ + i;
      std::memcpy(pending_, bytes + i, pendingLength_);
      break;
    }
    codePoints.push_back(value);
    i += static_cast<std::size_t>(length);
  }
  offset_ += piece.size();
  return true;
}

bool Utf8Stream::finish() {
  if (failed_) return false;
  if (pendingLength_ == 0) return true;
  return fail(pendingOffset_, pending_[0]);
}

bool decodeUtf8(std::string_view text, std::vector<char32_t>& codePoints, std::size_t& badOffset) {
  Utf8Stream stream;
  if (stream.feed(text, codePoints) && stream.finish()) return true;
  badOffset = static_cast<std::size_t>(stream.badOffset());
  return false;
}
