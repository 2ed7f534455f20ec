// The conversion core: codes, what is kept and counted, the layout and the refusals.
#include "core/conversion.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "font/font_name.h"
#include "fontx/fontx_format.h"

void Conversion::takeCell(const FontBox& cell) {
  font_.cell = cell;
  font_.hasCell = true;
  // No file can hold the cell: the font will be refused, and its bitmaps are not kept.
  cellStorable_ = cellFitsFontx(cell);
  font_.glyphs = GlyphList(cellStorable_ ? static_cast<std::size_t>(glyphSize(cell)) : 0);
  events_.cellTaken(cell);
}

void Conversion::takeCharsetProperty(CharsetProperty property, std::string_view value) {
  if (charsetDecided_) return;
  const auto keepFirst = [](std::optional<std::string>& kept, std::optional<std::string_view> given) {
    if (!kept && given) kept = std::string(*given);
  };
  switch (property) {
    case CharsetProperty::Registry:
      keepFirst(registryProperty_, value);
      break;
    case CharsetProperty::Encoding:
      keepFirst(encodingProperty_, value);
      break;
    case CharsetProperty::FontName:
      keepFirst(registryInName_, registryOfFontName(value));
      keepFirst(encodingInName_, encodingOfFontName(value));
      break;
  }
}

// The CHARSET_REGISTRY property says which character set the values are in; a font without it
// may say so in the registry field of its FONT name; the option overrides both.
void Conversion::decideCharset() {
  charsetDecided_ = true;
  const std::optional<std::string>& registry = registryProperty_ ? registryProperty_ : registryInName_;
  const std::optional<std::string>& encoding = encodingProperty_ ? encodingProperty_ : encodingInName_;
  if (options_.charset) {
    font_.charset = *options_.charset;
  } else if (registry) {
    if (const std::optional<Charset> charset = charsetOfRegistry(*registry))
      font_.charset = *charset;
    else
      font_.unconvertedRegistry = *registry;
  }
  font_.coding = options_.coding;
  latin1_ = options_.singleBytesAreLatin1 || (registry && isLatin1(*registry, encoding));
  // Code points scatter the cells of JIS X 0208: coded so, every font is laid out by code.
  font_.layoutByCode = font_.charset != Charset::JisX0208 || options_.onlyCodes != nullptr ||
                       options_.coding == DeviceCoding::Unicode;
  if (font_.layoutByCode) codesSeen_.assign(std::size_t{1} << 16, false);
  // In input order codes repeat without end; of a font certain to be refused they are only
  // counted. By code there is one glyph a code at most, and the codes tell the table's size.
  if (!font_.layoutByCode && !cellStorable_) font_.glyphs.stopStoring();
}

namespace {

constexpr std::int32_t LAST_SIXTEEN_BIT = 0xFFFF;
constexpr std::int32_t LAST_CODE_POINT = 0x10FFFF;
constexpr std::int32_t FIRST_UPPER_HALF = 0x80;
// A glyph left out and already counted for a reason of its own, not as one with no code.
constexpr std::int32_t COUNTED_APART = -2;
static_assert(COUNTED_APART != NO_CODE);

}  // namespace

std::int32_t Conversion::codePointCodeOf(std::int32_t value, std::int32_t& alias) {
  switch (font_.charset) {
    case Charset::Unicode:
      // A FONTX2 code has 16 bits: the planes above the first have no place in the file.
      if (value > LAST_SIXTEEN_BIT && value <= LAST_CODE_POINT) {
        if (font_.aboveSixteenBits++ == 0) font_.firstAboveSixteenBits = value;
        return COUNTED_APART;
      }
      // U+FFFF is a noncharacter, and its code 0xFFFF is what device programs take for "no
      // glyph": a glyph under it would be drawn for every character they lack.
      if (value == LAST_SIXTEEN_BIT) {
        ++font_.noGlyphCodeLeftOut;
        return COUNTED_APART;
      }
      return value >= 0 && value <= LAST_SIXTEEN_BIT ? value : NO_CODE;
    case Charset::SingleByte:
      // ASCII is ASCII in every single-byte set; only Latin-1's upper half is U+0080..U+00FF.
      if (value >= FIRST_UPPER_HALF && value <= 0xFF && !latin1_) {
        if (font_.upperHalfLeftOut++ == 0) font_.firstUpperHalfValue = value;
        return COUNTED_APART;
      }
      return codeOf(Charset::SingleByte, value);
    case Charset::JisX0208:
      break;
  }
  const JisCodePoints points = jisToUnicode(value);
  alias = points.second;
  return points.first;
}

// A glyph with no code in the file, one whose codes earlier glyphs had in a layout by code, and
// one that the code set leaves out are not kept: no progress line, no box check. Each is counted.
// A glyph with two codes is kept under those that no earlier glyph has and the code set keeps.
bool Conversion::leaveOut(std::int32_t value, std::int32_t& code, std::int32_t& alias) {
  if (code == COUNTED_APART) return true;
  if (code == NO_CODE) {
    if (font_.skippedNoCode++ == 0) font_.firstSkippedValue = value;
    return true;
  }
  // Drops the code, the alias taking its place.
  const auto drop = [&](std::int32_t& which) {
    if (&which == &code) code = alias;
    alias = NO_CODE;
  };
  if (font_.layoutByCode) {
    const bool codeTaken = codesSeen_[static_cast<std::size_t>(code)];
    const bool aliasTaken = alias != NO_CODE && codesSeen_[static_cast<std::size_t>(alias)];
    if (codeTaken && (alias == NO_CODE || aliasTaken)) {
      if (font_.skippedRepeated++ == 0) font_.firstRepeatedValue = value;
      return true;
    }
    codesSeen_[static_cast<std::size_t>(code)] = true;
    if (alias != NO_CODE) codesSeen_[static_cast<std::size_t>(alias)] = true;
    if (aliasTaken) drop(alias);
    if (codeTaken) drop(code);
  }
  if (options_.onlyCodes != nullptr) {
    const std::vector<bool>& only = *options_.onlyCodes;
    if (alias != NO_CODE && !only[static_cast<std::size_t>(alias)]) drop(alias);
    if (!only[static_cast<std::size_t>(code)]) {
      if (alias == NO_CODE) {
        ++font_.notSelected;
        return true;
      }
      drop(code);
    }
  }
  return false;
}

GlyphPlace Conversion::beginGlyph(std::int32_t value) {
  if (!charsetDecided_) decideCharset();
  ++font_.glyphsInInput;
  if (font_.unconvertedRegistry) return {GlyphPlace::Action::Stop, {}};
  // A code set holds double-byte codes: a single-byte font is not read any further.
  if (options_.onlyCodes != nullptr && font_.charset == Charset::SingleByte) {
    font_.codeSetForSingleByte = true;
    return {GlyphPlace::Action::Stop, {}};
  }
  // Shift_JIS, the common case, inline: one code a glyph.
  std::int32_t alias = NO_CODE;
  std::int32_t code =
      options_.coding == DeviceCoding::ShiftJis ? codeOf(font_.charset, value) : codePointCodeOf(value, alias);
  if (leaveOut(value, code, alias)) return {GlyphPlace::Action::LeaveOut, {}};
  code_ = code;
  alias_ = alias;
  value_ = value;
  boxErrorReported_ = false;
  ownBoxGiven_ = false;

  events_.glyphKept(code_);
  glyphOpen_ = true;

  // Starts all zero: a glyph with fewer rows than the cell gets blank rows, never another
  // glyph's pixels.
  pending_ = font_.glyphs.pendingBitmap();
  return {GlyphPlace::Action::Decode, pending_};
}

bool Conversion::takeGlyphBox(const GlyphBox& box) {
  // Without --place every glyph is drawn at the cell's size: one of another size is not drawn right.
  if (box.width != font_.cell.width || box.height != font_.cell.height) boxDiffers();
  // A box without pixels has none to place: what rows it has are read at the cell's size.
  if (!options_.place || pending_.empty() || box.width <= 0 || box.height <= 0) return false;
  const FontBox& cell = font_.cell;
  ownBox_ = box;
  ownBoxGiven_ = true;
  ownInkOut_ = false;
  ownLeft_ = std::int64_t{box.xOffset} - cell.xOffset;
  ownTop_ = std::int64_t{cell.height} + cell.yOffset - (std::int64_t{box.height} + box.yOffset);
  ownRowBytes_ = static_cast<std::size_t>(rowBytes(FontBox{box.width, 1}));
  cellRowBytes_ = static_cast<std::size_t>(rowBytes(cell));
  ownLastByteMask_ = static_cast<std::uint8_t>(0xFF00 >> (box.width % 8 == 0 ? 8 : box.width % 8));
  return true;
}

// Pixel (i, j) of the glyph's box goes to column xoff - fbx + i and row (fbh + fby) - (h + yoff)
// + j of the cell, as a display draws it; ink that lands outside the cell is dropped and the
// glyph counted. Only ink is placed, a byte at a time where all of the byte's pixels land in the
// cell, else bit by bit, so a row costs its bytes, whatever its width.
void Conversion::takeGlyphRow(std::int32_t row, std::span<const std::uint8_t> bits) {
  if (!ownBoxGiven_ || row < 0 || row >= ownBox_.height) return;  // rows past the box are not the glyph's
  const FontBox& cell = font_.cell;
  const std::int64_t y = ownTop_ + row;
  const bool rowInCell = y >= 0 && y < cell.height;
  if (!rowInCell && ownInkOut_) return;
  const std::size_t count = std::min(bits.size(), ownRowBytes_);
  std::uint8_t* out = rowInCell ? pending_.data() + static_cast<std::size_t>(y) * cellRowBytes_ : nullptr;
  for (std::size_t k = 0; k < count; ++k) {
    // The bits of the last byte past the box's width are padding, not pixels.
    const std::uint8_t byte = k + 1 == ownRowBytes_ ? bits[k] & ownLastByteMask_ : bits[k];
    if (byte == 0) continue;
    if (!rowInCell) {
      ownInkOut_ = true;
      return;
    }
    // Pixel b of the byte lands on column x + b: bit (x + b) % 8 of cell byte (x + b) / 8. When
    // its leftmost and rightmost ink land in the cell, so does all of it, in two shifts.
    const std::int64_t x = ownLeft_ + static_cast<std::int64_t>(8 * k);
    if (x >= 0 && x + 7 - std::countr_zero(byte) < cell.width) {
      const auto at = static_cast<std::size_t>(x >> 3);
      const int shift = static_cast<int>(x & 7);
      out[at] |= static_cast<std::uint8_t>(byte >> shift);
      if (const auto spill = static_cast<std::uint8_t>(byte << (8 - shift)); shift != 0 && spill != 0) out[at + 1] |= spill;
      continue;
    }
    for (int b = 0; b < 8; ++b) {
      if (!(byte & (0x80 >> b))) continue;
      const std::int64_t column = x + b;
      if (column < 0 || column >= cell.width) {
        ownInkOut_ = true;
        continue;
      }
      out[column >> 3] |= static_cast<std::uint8_t>(0x80 >> (column & 7));
    }
  }
}

void Conversion::boxDiffers() {
  if (options_.place || boxErrorReported_) return;
  events_.glyphBoxDiffers(code_);
  boxErrorReported_ = true;
  ++boxesDiffered_;
}

void Conversion::endGlyph() {
  if (ownBoxGiven_ && ownInkOut_ && font_.clippedGlyphs++ == 0) font_.firstClippedValue = value_;
  ownBoxGiven_ = false;
  glyphOpen_ = false;
  pending_ = {};
  font_.glyphs.keepPending(code_);
  if (alias_ != NO_CODE) font_.aliases.push_back({alias_, static_cast<std::uint32_t>(font_.glyphs.size() - 1)});
  blockCount_.add(code_);
  if (toldBlocks_ != nullptr) toldBlocks_->store(blockCount_.count(), std::memory_order_relaxed);
  // More blocks than the file holds: the font will be refused, so its glyphs need no memory.
  if (!font_.layoutByCode && blockCount_.count() > FONTX_MAX_BLOCKS) font_.glyphs.stopStoring();
}

void Conversion::endFont(const FontEnd& end) {
  if (!charsetDecided_) decideCharset();  // a font without glyphs still says what it is
  if (end.insideGlyph) {
    font_.unfinishedGlyphCode = code_;
    blockCount_.add(code_);
  }
  font_.inputOrderBlockCount = blockCount_.count();
  font_.cutShort = end.cutShort;
  font_.declaredGlyphCount = end.declaredGlyphCount;
}

bool Conversion::canBeFollowed() const {
  return charsetDecided_ && !font_.layoutByCode && options_.coding == DeviceCoding::ShiftJis && !options_.place &&
         options_.onlyCodes == nullptr && cellStorable_ && font_.glyphs.storing() && !glyphOpen_ &&
         font_.aliases.empty() && !font_.unconvertedRegistry && !font_.codeSetForSingleByte &&
         !font_.unfinishedGlyphCode && !font_.cutShort;
}

bool Conversion::appendGlyphsOf(Conversion& later) {
  const ConvertedFont& rest = later.font_;
  if (!canBeFollowed() || !later.canBeFollowed() || rest.charset != font_.charset || rest.cell != font_.cell ||
      rest.glyphsInInput != static_cast<std::int64_t>(rest.glyphs.size()) || later.boxesDiffered_ != 0)
    return false;
  for (const std::int32_t code : rest.glyphs.codes()) events_.glyphKept(code);
  font_.glyphsInInput += rest.glyphsInInput;
  font_.glyphs.append(std::move(later.font_.glyphs));
  blockCount_.addAll(later.blockCount_);
  if (blockCount_.count() > FONTX_MAX_BLOCKS) font_.glyphs.stopStoring();
  return true;
}

FontLayout layoutOf(const ConvertedFont& font) {
  const std::span<const std::int32_t> codes = font.glyphs.codes();
  if (font.charset == Charset::SingleByte) return singleByteLayout(codes);
  if (!font.layoutByCode) return inputOrderLayout(codes);
  if (font.aliases.empty() || !font.glyphs.storing()) return compactLayout(codes, FONTX_MAX_BLOCKS);
  // The aliases are laid out as glyphs of their own after the list's, then pointed back at the
  // glyph they repeat: the file holds its bitmap twice, the memory once.
  std::vector<std::int32_t> allCodes(codes.begin(), codes.end());
  for (const CodeAlias& alias : font.aliases) allCodes.push_back(alias.code);
  FontLayout layout = compactLayout(allCodes, FONTX_MAX_BLOCKS);
  for (std::uint32_t& glyph : layout.glyphOrder)
    if (glyph != BLANK_GLYPH && glyph >= codes.size()) glyph = font.aliases[glyph - codes.size()].glyph;
  return layout;
}

std::size_t blockCountOf(const ConvertedFont& font, const FontLayout& layout) {
  return font.layoutByCode ? layout.blocks.size() : font.inputOrderBlockCount;
}

std::uint64_t fontxSizeOf(const ConvertedFont& font, const FontLayout& layout) {
  const FontxCodeKind kind =
      font.charset == Charset::SingleByte ? FontxCodeKind::SingleByte : FontxCodeKind::DoubleByte;
  return fontxFileSize(kind, layout.blocks.size(), layout.glyphOrder.size(), font.glyphs.glyphSize());
}

Status checkFontFits(const ConvertedFont& font, const FontLayout& layout) {
  const std::size_t blockCount = blockCountOf(font, layout);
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
  // An outline font is asked only for the characters the file holds: a map with none of them
  // (a Latin font's for a double-byte file, a font mapping a few letters by Mac Roman) would give
  // a file without a glyph.
  if (font.fromOutline && font.glyphsInInput == 0) {
    const bool singleByte = font.charset == Charset::SingleByte;
    if (font.coding == DeviceCoding::ShiftJis)
      return Status::error(std::string("its character map has none of the characters of a Shift_JIS ") +
                           (singleByte ? "single-byte" : "double-byte") + " file");
    return Status::error(std::string("its character map has no character ") +
                         (singleByte ? "below U+0100" : "up to U+FFFF"));
  }
  // Such a file would be empty, though the font is not.
  if (font.glyphsInInput > 0 &&
      font.skippedNoCode + font.aboveSixteenBits + font.noGlyphCodeLeftOut + font.upperHalfLeftOut ==
          font.glyphsInInput) {
    const bool singleByte = font.charset == Charset::SingleByte;
    if (font.coding == DeviceCoding::ShiftJis)
      return Status::error("none of its " + std::to_string(font.glyphsInInput) + " glyphs has a " +
                           (singleByte ? "single-byte code" : "Shift_JIS code"));
    return Status::error("none of its " + std::to_string(font.glyphsInInput) + " glyphs has a code point " +
                         (singleByte ? "below U+0100 that a single-byte file holds" : "below U+FFFF"));
  }
  // Large glyphs far apart by code: the blank glyphs that fill the gaps between them can make a
  // file that kestrow-dump and the page would refuse to read.
  if (const std::uint64_t size = fontxSizeOf(font, layout); size > FONTX_READ_LIMIT)
    return Status::error("the file would be " + std::to_string(size) + " bytes (" +
                         std::to_string(layout.glyphOrder.size()) + " glyphs of " +
                         std::to_string(font.glyphs.glyphSize()) + " bytes), more than the " +
                         std::to_string(FONTX_READ_LIMIT) +
                         " bytes kestrow-dump reads: keep fewer glyphs with --only, or " +
                         (font.fromOutline ? "choose a smaller --size" : "convert a font of a smaller cell"));
  return Status::ok();
}
