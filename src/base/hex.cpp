// Numbers in hex.
#include "base/hex.h"

#include <cstdio>

std::string lowerHex(std::int64_t value) {
  char text[24];
  // The cast makes a negative value print as its 64-bit two's complement: -1 gives
  // ffffffffffffffff, 16 digits, which fit the buffer with its terminating null.
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
  return text;
}

std::string lowerHex4(std::int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%04llx", static_cast<unsigned long long>(value));
  return text;
}

std::string codePointName(char32_t c) {
  char text[16];
  // Any 32-bit value needs at most U+ and eight digits, well within 16 characters.
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}
