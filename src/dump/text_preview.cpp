// Laying out a text from a pair of FONTX2 files.
#include "dump/text_preview.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "codes/device_codes.h"
#include "dump/font_pair.h"

namespace {

// One character's place on its line: the glyph (null for an empty box) and its cell.
struct Placed {
  const std::uint8_t* bitmap;
  FontBox cell;
};

// Outlines the cell with one-pixel ink: the top and bottom rows first, then the left and right
// columns, so the corners are inked twice.
void drawBox(Picture& picture, const FontBox& cell, int left, int top) {
  for (int x = 0; x < cell.width; ++x) {
    picture.ink(left + x, top);
    picture.ink(left + x, top + cell.height - 1);
  }
  for (int y = 0; y < cell.height; ++y) {
    picture.ink(left, top + y);
    picture.ink(left + cell.width - 1, top + y);
  }
}

}  // namespace

Status previewText(std::string_view text, const FontxContents* half, const FontxContents* full, TextPreview& preview,
                   DeviceCoding coding) {
  std::vector<CodedCharacter> characters;
  std::size_t badOffset = 0;
  if (!deviceCodesOf(text, characters, badOffset, coding))
    return Status::error("the text is not UTF-8: the byte at offset " + std::to_string(badOffset) + " begins no character");
  // The line height comes from whichever file is given, the double-byte one first; at least one
  // must be non-null, and both are taken to share a height.
  const FontxContents* any = full != nullptr ? full : half;
  const int height = any->cell.height;

  // Starts with one empty line, so a text without newlines still makes one line; each newline, a
  // trailing one too, adds a line that counts toward the height.
  std::vector<std::vector<Placed>> lines(1);
  // Lets each missing character join missingCharacters once, while preview.missing counts every
  // occurrence.
  std::unordered_set<char32_t> missingSeen;
  preview = TextPreview{};
  for (const auto& [c, code] : characters) {
    if (c == U'\n') {
      lines.emplace_back();
      continue;
    }
    const PairGlyph glyph = glyphInPair({c, code}, half, full);
    if (glyph.bitmap == nullptr) {
      ++preview.missing;
      if (missingSeen.insert(c).second) preview.missingCharacters.push_back(c);
    }
    // The chosen file's cell sets the width even when no bitmap was found, so an empty box takes
    // that file's cell width.
    lines.back().push_back({glyph.bitmap, glyph.file->cell});
  }

  std::uint64_t width = 0;
  for (const std::vector<Placed>& line : lines) {
    std::uint64_t lineWidth = 0;
    for (const Placed& placed : line) lineWidth += static_cast<std::uint64_t>(placed.cell.width);
    width = std::max(width, lineWidth);
  }
  const int lineCount = static_cast<int>(lines.size());
  // Each line takes its height plus a one-pixel gap, less the last gap: 3 lines of height 16 give
  // 3 * 17 - 1 = 50. A text of only newlines has width 0 and so height 0.
  const std::uint64_t pictureHeight = width == 0 ? 0 : lines.size() * static_cast<std::uint64_t>(height + 1) - 1;
  // Checked on the 64-bit sizes before they are narrowed to int for the Picture.
  if (const Status size = checkPictureSize(width, pictureHeight); !size.isOk())
    return Status::error("cannot draw the text: " + size.message());
  preview.picture = Picture(static_cast<int>(width), static_cast<int>(pictureHeight));
  if (width == 0) return Status::ok();
  for (int l = 0; l < lineCount; ++l) {
    int left = 0;
    for (const Placed& placed : lines[static_cast<std::size_t>(l)]) {
      if (placed.bitmap != nullptr)
        placeGlyph(preview.picture, placed.bitmap, placed.cell, left, l * (height + 1));
      else
        drawBox(preview.picture, placed.cell, left, l * (height + 1));
      // Advances by each glyph's own cell, so half-width and full-width characters mix on one
      // line.
      left += placed.cell.width;
    }
  }
  return Status::ok();
}
