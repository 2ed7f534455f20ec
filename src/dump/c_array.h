// A FONTX2 file as a C header, for firmware that compiles its font in.
#pragma once
#include <string>
#include <string_view>

#include "fontx/fontx_reader.h"

// True for a C identifier that is no keyword: a letter or _, then letters, digits and _.
bool isCIdentifier(std::string_view name);

// The header: a comment with the font's cell, code kind and glyphs, the bytes as
// `static const uint8_t NAME[N]`, 16 to a line in hex, and `NAME_SIZE` = N.
std::string cArrayHeader(const std::string& name, const FontxContents& font, const std::string& path);
