// UTF-8 text to code points.
#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

// Decodes the whole text. False at the first byte that does not begin a well-formed character
// (an overlong form, a surrogate, above U+10FFFF, a sequence cut short), whose offset goes to
// `badOffset`.
bool decodeUtf8(std::string_view text, std::vector<char32_t>& codePoints, std::size_t& badOffset);
