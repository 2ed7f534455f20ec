// A pair as display libraries load it: a single-byte (half-width) and a double-byte (full-width)
// FONTX2 file of one height.
#pragma once
#include <string>

#include "codes/device_codes.h"
#include "fontx/fontx_reader.h"

// A FONTX2 file that passed the reader's checks, and the path it was read from.
struct NamedFont {
  std::string path;
  FontxContents font;
};

// "code kind 0 (single-byte)" or "code kind 1 (double-byte)".
std::string codeKindName(FontxCodeKind kind);

// What keeps `half` and `full`, taken as the half-width and the full-width file, from making a
// pair: a "not a pair:" line for each file of the wrong code kind and one for different heights;
// empty when they make a pair.
std::string pairProblems(const NamedFont& half, const NamedFont& full);

// Two files given in either order, told apart by their code kinds.
struct SortedPair {
  const NamedFont* half = nullptr;
  const NamedFont* full = nullptr;
  std::string problem;  // a "not a pair:" line when both are of one code kind; then neither is set
};
SortedPair sortPair(const NamedFont& first, const NamedFont& second);

// Whether a blank glyph draws `character` right: a space (Unicode White_Space) or a control
// character, which a device acts on or passes over. Any other character drawn blank is lost on
// the screen without a word, and a FONTX2 file cannot tell a glyph drawn blank from the blank
// glyphs that fill the gaps between its runs of codes.
bool blankDrawsRight(char32_t character);

// The glyph a device draws for a character, and the file it comes from.
struct PairGlyph {
  // The file drawn from; for a lacking character, the file whose cell its empty box takes: the
  // double-byte file where there is one, as for a character with no code.
  const FontxContents* file = nullptr;
  const std::uint8_t* bitmap = nullptr;  // null: the files lack the character
};

// Looks a character up in a pair (either file may be null, not both) as a device does, with
// blank glyphs that a character must not have counted as lacking (blankDrawsRight): a code below
// 0x100 from `half` where it has ink for it, otherwise from `full`, and a code from 0x100 up from
// `full`. A device without a single-byte file looks every code up in the double-byte file.
PairGlyph glyphInPair(const CodedCharacter& character, const FontxContents* half, const FontxContents* full);
