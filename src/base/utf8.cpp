// A strict UTF-8 decoder: what it accepts is what the Unicode standard calls well-formed.
#include "base/utf8.h"

#include <cstdint>

bool decodeUtf8(std::string_view text, std::vector<char32_t>& codePoints, std::size_t& badOffset) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
      length = 1;
      value = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      value = lead & 0x1F;
      smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      value = lead & 0x0F;
      smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      value = lead & 0x07;
      smallest = 0x10000;
    } else {
      badOffset = i;
      return false;
    }
    if (text.size() - i < length) {
      badOffset = i;
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        badOffset = i;
        return false;
      }
      value = value << 6 | (next & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      badOffset = i;
      return false;
    }
    codePoints.push_back(value);
    i += length;
  }
  return true;
}
