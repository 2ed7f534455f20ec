// Checking that two FONTX2 files make a pair: the code kinds and the height.
#include "dump/font_pair.h"

std::string codeKindName(FontxCodeKind kind) {
  return kind == FontxCodeKind::SingleByte ? "code kind 0 (single-byte)" : "code kind 1 (double-byte)";
}

std::string pairProblems(const NamedFont& half, const NamedFont& full) {
  std::string lines;
  if (half.font.codeKind != FontxCodeKind::SingleByte)
    lines += "not a pair: " + half.path + " is " + codeKindName(half.font.codeKind) + ", the half-width file must be " +
             codeKindName(FontxCodeKind::SingleByte) + "\n";
  if (full.font.codeKind != FontxCodeKind::DoubleByte)
    lines += "not a pair: " + full.path + " is " + codeKindName(full.font.codeKind) + ", the full-width file must be " +
             codeKindName(FontxCodeKind::DoubleByte) + "\n";
  if (half.font.cell.height != full.font.cell.height)
    lines += "not a pair: " + half.path + " is " + std::to_string(half.font.cell.height) + " pixels high, " +
             full.path + " " + std::to_string(full.font.cell.height) +
             "; the two files of a pair have the same height\n";
  return lines;
}

SortedPair sortPair(const NamedFont& first, const NamedFont& second) {
  SortedPair pair;
  if (first.font.codeKind == second.font.codeKind) {
    pair.problem = "not a pair: " + first.path + " and " + second.path + " are both " +
                   codeKindName(first.font.codeKind) + "\n";
    return pair;
  }
  const bool firstIsHalf = first.font.codeKind == FontxCodeKind::SingleByte;
  pair.half = firstIsHalf ? &first : &second;
  pair.full = firstIsHalf ? &second : &first;
  return pair;
}
