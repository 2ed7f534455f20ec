// The parts of an X logical font name (XLFD) that a font source reads.
#pragma once
#include <optional>
#include <string_view>

// The 13th field of an X logical font name, its character set registry:
// -FOUNDRY-FAMILY-WEIGHT-SLANT-SETWIDTH-ADDSTYLE-PIXELS-POINTS-RESX-RESY-SPACING-WIDTH-REGISTRY-ENCODING
// Leading blanks are passed over; none when the name has fewer fields.
std::optional<std::string_view> registryOfFontName(std::string_view name);

// The 14th field, its character set encoding (the "1" of ISO8859-1); none when the name has fewer
// fields.
std::optional<std::string_view> encodingOfFontName(std::string_view name);
