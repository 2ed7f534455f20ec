// A pair as display libraries load it: a single-byte (half-width) and a double-byte (full-width)
// FONTX2 file of one height.
#pragma once
#include <string>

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
