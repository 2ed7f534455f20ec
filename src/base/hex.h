// Numbers in hex, as codes are shown to users.
#pragma once
#include <cstdint>
#include <string>

// Lowercase, without prefix or leading zeros: 8140, 1311f.
std::string lowerHex(std::int64_t value);

// Lowercase, at least four digits, so that a column of 16-bit codes lines up: 0041, 82a0.
std::string lowerHex4(std::int64_t value);

// A code point as Unicode names it: U+ and at least four upper-case digits (U+3042, U+1F600).
std::string codePointName(char32_t c);
