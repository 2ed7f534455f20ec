// The bitmap strikes of an sfnt font (TrueType, OpenType): which glyphs a strike has a bitmap
// for, read from the table that locates them, without FreeType.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// The bitmap location table of the font's strikes as FreeType reads them: CBLC, else EBLC, else
// Apple's bloc (all of one layout), as `table` gives each by its tag (empty when the font has no
// such table); empty when it has none of them (an sbix font, say).
std::vector<std::uint8_t> bitmapLocations(const std::function<std::vector<std::uint8_t>(std::uint32_t tag)>& table);

// Whether strike `strike` of a bitmap location table has a bitmap for glyph index `glyph`, found
// as FreeType finds it: the first index subtable whose range holds the glyph decides. Whatever
// lies past the table's end reads as 0.
bool strikeHasBitmap(std::span<const std::uint8_t> table, std::size_t strike, std::uint32_t glyph);
