// The conversion core: codes, what is kept and counted, the layout and the refusals.
#include "core/conversion.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "fontx/fontx_format.h"

namespace {

// The largest glyph box read with --place: no cell is larger, so no more of a box can show.
constexpr std::int32_t MAX_OWN_BOX = 4 * FONTX_MAX_CELL_SIZE;

}  // namespace

bool codeSetAppliesTo(Charset charset) { return charset != Charset::SingleByte; }

void Conversion::takeCell(const FontBox& cell) {
  font_.cell = cell;
  font_.hasCell = true;
  // No file can hold the cell: the font will be refused, and its bitmaps are not kept.
  cellStorable_ = cellFitsFontx(cell);
  font_.glyphs = GlyphList(cellStorable_ ? static_cast<std::size_t>(glyphSize(cell)) : 0);
  out_.print(std::to_string(cell.width) + "x" + std::to_string(cell.height) + "\n");
}

void Conversion::takeRegistry(std::optional<std::string_view> registry) {
  if (options_.charset) {
    font_.charset = *options_.charset;
  } else if (registry) {
    if (const std::optional<Charset> charset = charsetOfRegistry(*registry))
      font_.charset = *charset;
    else
      font_.unconvertedRegistry = std::string(*registry);
  }
  font_.layoutByCode = font_.charset != Charset::JisX0208 || options_.onlyCodes != nullptr;
  if (font_.layoutByCode) codesSeen_.assign(std::size_t{1} << 16, false);
  // In input order codes repeat without end; of a font certain to be refused they are only
  // counted. By code there is one glyph a code at most, and the codes tell the table's size.
  if (!font_.layoutByCode && !cellStorable_) font_.glyphs.stopStoring();
}

// A glyph with no code in the file, one whose code an earlier glyph had in a layout by code, and
// one that the code set leaves out are not kept: no progress line, no box check. Each is counted.
bool Conversion::leaveOut(std::int32_t value, std::int32_t code) {
  if (code == NO_CODE) {
    if (font_.skippedNoCode++ == 0) font_.firstSkippedValue = value;
    return true;
  }
  if (font_.layoutByCode) {
    if (codesSeen_[static_cast<std::size_t>(code)]) {
      if (font_.skippedRepeated++ == 0) font_.firstRepeatedValue = value;
      return true;
    }
    codesSeen_[static_cast<std::size_t>(code)] = true;
  }
  if (options_.onlyCodes != nullptr && !(*options_.onlyCodes)[static_cast<std::size_t>(code)]) {
    ++font_.notSelected;
    return true;
  }
  return false;
}

GlyphPlace Conversion::beginGlyph(std::int32_t value) {
  ++font_.glyphsInInput;
  if (font_.unconvertedRegistry) return {GlyphPlace::Action::Stop, {}};
  // A code set holds double-byte codes: a single-byte font is not read any further.
  if (options_.onlyCodes != nullptr && !codeSetAppliesTo(font_.charset)) {
    font_.codeSetForSingleByte = true;
    return {GlyphPlace::Action::Stop, {}};
  }
  const std::int32_t code = codeOf(font_.charset, value);
  if (leaveOut(value, code)) return {GlyphPlace::Action::LeaveOut, {}};
  code_ = code;
  value_ = value;
  boxErrorReported_ = false;
  ownBoxGiven_ = false;

  // "%x" and sixteen spaces, then a carriage return so the next glyph's line overwrites this one.
  char progress[32];
  char* end = std::to_chars(progress, progress + 8, code_, 16).ptr;
  std::memset(end, ' ', 16);
  end[16] = '\r';
  out_.print(std::string_view(progress, static_cast<std::size_t>(end + 17 - progress)));
  out_.flush();

  // Starts all zero: a glyph with fewer rows than the cell gets blank rows, never another
  // glyph's pixels.
  pending_ = font_.glyphs.pendingBitmap();
  return {GlyphPlace::Action::Decode, pending_};
}

std::span<std::uint8_t> Conversion::takeGlyphBox(const GlyphBox& box) {
  if (!options_.place || pending_.empty()) return {};
  // A box larger than any cell holds is read only as far as a cell could show of it.
  ownBox_ = box;
  ownBox_.width = std::clamp(box.width, 0, MAX_OWN_BOX);
  ownBox_.height = std::clamp(box.height, 0, MAX_OWN_BOX);
  ownRows_.assign(static_cast<std::size_t>(glyphSize(FontBox{ownBox_.width, ownBox_.height})), 0);
  ownBoxGiven_ = !ownRows_.empty();
  ownBoxCut_ = ownBox_.width != box.width || ownBox_.height != box.height;
  return ownRows_;
}

// Pixel (i, j) of the glyph's box goes to column xoff - fbx + i and row (fbh + fby) - (h + yoff)
// + j of the cell, as a display draws it; ink that lands outside the cell is dropped and the
// glyph counted.
void Conversion::placeOwnRows() {
  const FontBox& cell = font_.cell;
  const std::int64_t left = std::int64_t{ownBox_.xOffset} - cell.xOffset;
  const std::int64_t top = std::int64_t{cell.height} + cell.yOffset - (std::int64_t{ownBox_.height} + ownBox_.yOffset);
  const auto ownRowBytes = static_cast<std::size_t>(rowBytes(FontBox{ownBox_.width, 1}));
  const auto cellRowBytes = static_cast<std::size_t>(rowBytes(cell));
  bool clipped = ownBoxCut_;  // the part of the box not read is lost
  for (std::int32_t j = 0; j < ownBox_.height; ++j) {
    const std::uint8_t* row = ownRows_.data() + static_cast<std::size_t>(j) * ownRowBytes;
    const std::int64_t y = top + j;
    for (std::int32_t i = 0; i < ownBox_.width; ++i) {
      if (!(row[i >> 3] & (0x80 >> (i & 7)))) continue;
      const std::int64_t x = left + i;
      if (x < 0 || x >= cell.width || y < 0 || y >= cell.height) {
        clipped = true;
        continue;
      }
      pending_[static_cast<std::size_t>(y) * cellRowBytes + static_cast<std::size_t>(x >> 3)] |=
          static_cast<std::uint8_t>(0x80 >> (x & 7));
    }
  }
  if (clipped && font_.clippedGlyphs++ == 0) font_.firstClippedValue = value_;
}

void Conversion::boxDiffers() {
  if (options_.place || boxErrorReported_) return;
  out_.print("\nerror : " + std::to_string(code_) + "\n");
  boxErrorReported_ = true;
}

void Conversion::endGlyph() {
  if (ownBoxGiven_) placeOwnRows();
  ownBoxGiven_ = false;
  pending_ = {};
  font_.glyphs.keepPending(code_);
  blockCount_.add(code_);
  // More blocks than the file holds: the font will be refused, so its glyphs need no memory.
  if (!font_.layoutByCode && blockCount_.count() > FONTX_MAX_BLOCKS) font_.glyphs.stopStoring();
}

void Conversion::endFont(const FontEnd& end) {
  if (end.insideGlyph) {
    font_.unfinishedGlyphCode = code_;
    blockCount_.add(code_);
  }
  font_.inputOrderBlockCount = blockCount_.count();
  font_.cutShort = end.cutShort;
  font_.declaredGlyphCount = end.declaredGlyphCount;
}

FontLayout layoutOf(const ConvertedFont& font) {
  const std::span<const std::int32_t> codes = font.glyphs.codes();
  if (font.charset == Charset::SingleByte) return singleByteLayout(codes);
  return font.layoutByCode ? compactLayout(codes, FONTX_MAX_BLOCKS) : inputOrderLayout(codes);
}

std::size_t blockCountOf(const ConvertedFont& font, const FontLayout& layout) {
  return font.layoutByCode ? layout.blocks.size() : font.inputOrderBlockCount;
}

Status checkFontFits(const ConvertedFont& font, std::size_t blockCount) {
  if (!font.hasCell) return Status::error("no FONTBOUNDINGBOX line, so no cell size: not a BDF font");
  if (!cellFitsFontx(font.cell)) {
    const bool widthOut = font.cell.width < 1 || font.cell.width > FONTX_MAX_CELL_SIZE;
    return Status::error(std::string("cell ") + (widthOut ? "width " : "height ") +
                         std::to_string(widthOut ? font.cell.width : font.cell.height) + " is outside 1.." +
                         std::to_string(FONTX_MAX_CELL_SIZE));
  }
  if (blockCount > FONTX_MAX_BLOCKS)  // 0 for a single-byte file, which has no blocks
    return Status::error(std::to_string(blockCount) + " code blocks, but a FONTX2 file holds at most " +
                         std::to_string(FONTX_MAX_BLOCKS));
  if (font.unfinishedGlyphCode)
    return Status::error("the code blocks hold " + std::to_string(font.glyphs.size() + 1) + " codes but " +
                         std::to_string(font.glyphs.size()) +
                         " glyphs were read: a glyph has no ENDCHAR before the input ends");
  if (font.cutShort) return Status::error("the input ends before its ENDFONT line: it is cut short");
  // Such a file would be empty, though the font is not.
  if (font.glyphsInInput > 0 && font.skippedNoCode == font.glyphsInInput)
    return Status::error("none of its " + std::to_string(font.glyphsInInput) + " glyphs has a " +
                         (font.charset == Charset::SingleByte ? "single-byte code" : "Shift_JIS code"));
  return Status::ok();
}
