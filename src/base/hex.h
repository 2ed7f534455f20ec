// Numbers in hex, as codes are shown to users.
#pragma once
#include <cstdint>
#include <string>

// Lowercase, without prefix or leading zeros: 8140, 1311f.
std::string lowerHex(std::int64_t value);

// Lowercase, at least four digits, so that a column of 16-bit codes lines up: 0041, 82a0.
std::string lowerHex4(std::int64_t value);
