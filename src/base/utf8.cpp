// A strict UTF-8 decoder: what it accepts is what the Unicode standard calls well-formed; and
// its encoder.
#include "base/utf8.h"

namespace {

// Unicode's table of well-formed sequences bounds the second byte by the first, which rules out
// overlong forms, surrogates and code points above U+10FFFF as soon as that byte is read.
bool secondByteFits(std::uint8_t lead, std::uint8_t byte) {
  switch (lead) {
    case 0xE0: return byte >= 0xA0;  // below is an overlong form
    case 0xED: return byte <= 0x9F;  // above is a surrogate, D800..DFFF
    case 0xF0: return byte >= 0x90;  // below is an overlong form
    case 0xF4: return byte <= 0x8F;  // above is past U+10FFFF
    default: return true;
  }
}

}  // namespace

bool Utf8Decoder::take(std::uint8_t byte) {
  if (failed_) return false;
  const std::size_t at = taken_++;
  if (pending_ == 0) {
    start_ = at;
    lead_ = byte;
    if (byte < 0x80) {
      value_ = byte;
      return true;
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
      pending_ = 1;
      value_ = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      pending_ = 2;
      value_ = byte & 0x0F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      pending_ = 3;
      value_ = byte & 0x07;
    } else {
      failed_ = true;  // a continuation byte alone, C0, C1 or F5..FF
    }
    return false;
  }
  const bool second = at == start_ + 1;
  if ((byte & 0xC0) != 0x80 || (second && !secondByteFits(lead_, byte))) {
    failed_ = true;
    return false;
  }
  value_ = value_ << 6 | (byte & 0x3F);
  return --pending_ == 0;
}

void Utf8Decoder::finish() {
  if (pending_ > 0) failed_ = true;
}

bool decodeUtf8(std::string_view text, std::vector<char32_t>& codePoints, std::size_t& badOffset) {
  Utf8Decoder decoder;
  for (std::size_t i = 0; i < text.size() && !decoder.failed(); ++i)
    if (decoder.take(static_cast<std::uint8_t>(text[i]))) codePoints.push_back(decoder.character());
  decoder.finish();
  if (decoder.failed()) badOffset = decoder.faultOffset();
  return !decoder.failed();
}

void appendUtf8(std::string& text, char32_t codePoint) {
  const auto byte = [&](char32_t value) { text.push_back(static_cast<char>(value)); };
  if (codePoint < 0x80) {
    byte(codePoint);
  } else if (codePoint < 0x800) {
    byte(0xC0 | codePoint >> 6);
    byte(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    byte(0xE0 | codePoint >> 12);
    byte(0x80 | (codePoint >> 6 & 0x3F));
    byte(0x80 | (codePoint & 0x3F));
  } else {
    byte(0xF0 | codePoint >> 18);
    byte(0x80 | (codePoint >> 12 & 0x3F));
    byte(0x80 | (codePoint >> 6 & 0x3F));
    byte(0x80 | (codePoint & 0x3F));
  }
}
