// Checking that two FONTX2 files make a pair: the code kinds and the height.
#include "dump/font_pair.h"

#include <algorithm>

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

bool blankDrawsRight(char32_t c) {
  // C0 and C1 controls and DEL; then White_Space beyond them: U+0020, NO-BREAK SPACE, OGHAM SPACE
  // MARK, the spaces U+2000..U+200A, LINE and PARAGRAPH SEPARATOR, NARROW NO-BREAK SPACE, MEDIUM
  // MATHEMATICAL SPACE and IDEOGRAPHIC SPACE.
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  if (c >= 0x2000 && c <= 0x200A) return true;
  switch (c) {
    case 0x20: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return false;
  }
}

namespace {

bool inked(const FontxContents& file, const std::uint8_t* bitmap) {
  return std::any_of(bitmap, bitmap + file.glyphSize, [](std::uint8_t byte) { return byte != 0; });
}

// The file's glyph for `code` when it draws `c`: ink, or a blank that is right for it.
const std::uint8_t* drawingGlyph(const FontxContents* file, std::int32_t code, char32_t c) {
  if (file == nullptr) return nullptr;
  const std::uint8_t* bitmap = glyphBitmap(*file, code);
  return bitmap != nullptr && (blankDrawsRight(c) || inked(*file, bitmap)) ? bitmap : nullptr;
}

}  // namespace

PairGlyph glyphInPair(const CodedCharacter& character, const FontxContents* half, const FontxContents* full) {
  // A character the files lack is drawn as one with no code: an empty box in the double-byte
  // file's cell, where a device looks up the code that stands for none.
  const PairGlyph lacking{full != nullptr ? full : half, nullptr};
  const auto& [c, code] = character;
  if (code.width == CodeWidth::None) return lacking;
  if (code.width == CodeWidth::DoubleByte || half == nullptr) {
    const std::uint8_t* bitmap = drawingGlyph(full, code.code, c);
    return bitmap != nullptr ? PairGlyph{full, bitmap} : lacking;
  }
  // A single-byte file holds all 256 codes, those it has no glyph for drawn blank: a code below
  // 0x100 that it leaves blank is the double-byte file's where that file has ink for it (a
  // Unicode-coded pair's U+00A2, held only in its double-byte file), and a space is the
  // single-byte file's blank.
  const std::uint8_t* halfGlyph = glyphBitmap(*half, code.code);
  if (halfGlyph != nullptr && inked(*half, halfGlyph)) return {half, halfGlyph};
  if (full != nullptr) {
    const std::uint8_t* fullGlyph = glyphBitmap(*full, code.code);
    if (fullGlyph != nullptr && inked(*full, fullGlyph)) return {full, fullGlyph};
  }
  if (halfGlyph != nullptr && blankDrawsRight(c)) return {half, halfGlyph};
  return lacking;
}
