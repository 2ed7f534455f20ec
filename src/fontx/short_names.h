// The 8.3 names the page gives the files it makes from a font, and the C array names of their
// headers: many devices read FONTX2 files from FAT volumes, where a name is at most eight
// characters before its extension.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// What the name is for: it ends in Z, H or T.
enum class ShortNameKind {
  DoubleByte,  // Z: the double-byte file (zenkaku)
  SingleByte,  // H: the single-byte file (hankaku)
  TextHeader,  // T: the C header of a text's codes
};

// The name before its extension: the font file's name up to its first dot, letters and digits
// only, upper-cased; without the digits at its end when they give the cell height (shnmk16 at 16
// is SHNMK, not SHNMK16); cut so that it, the height and the letter fit eight characters; then the
// height and the letter. shnmk16.pcf.gz at 16 gives SHNMK16Z, k116.bdf at 16 gives K11616Z.
std::string shortNameStem(std::string_view fontFileName, std::int32_t height, ShortNameKind kind);

// The C array named after a stem: in lower case, with an f before a leading digit, as a C
// identifier may not start with one (16Z gives f16z).
std::string cArrayNameOfStem(std::string_view stem);
