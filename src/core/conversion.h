// The conversion core: every font source feeds it, glyph by glyph. It decides each glyph's code,
// what is kept and what is left out and counted, how the file lays the glyphs out, and when a
// FONTX2 file cannot hold the font.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/message_sink.h"
#include "base/status.h"
#include "codes/charset.h"
#include "codes/device_codes.h"
#include "core/conversion_events.h"
#include "font/font_receiver.h"
#include "font/font_types.h"
#include "font/glyph_list.h"
#include "layout/layouts.h"

// What a conversion is asked to keep.
struct ConversionOptions {
  // The character set of the glyphs' values; none: as the font declares it.
  std::optional<Charset> charset;
  // The codes the file gives its glyphs: Shift_JIS (and JIS X 0201's bytes), or code points.
  DeviceCoding coding = DeviceCoding::ShiftJis;
  // When given (65536 entries, by double-byte code in the file's coding), only the glyphs whose
  // code is set are kept.
  const std::vector<bool>* onlyCodes = nullptr;
  // Each glyph is placed in the cell by its own box (--place), without box error lines.
  bool place = false;
  // A single-byte font's values 80..FF are Latin-1 whatever it declares: an outline font's, which
  // are code points.
  bool singleBytesAreLatin1 = false;
};

// A second code under which a kept glyph is written again (a JIS X 0208 cell that CP932 and
// SHIFT_JIS give different code points), and the glyph's index in the list.
struct CodeAlias {
  std::int32_t code;
  std::uint32_t glyph;
};

// What the conversion knows of a font once its source has ended.
//
// A JIS X 0208 font read whole keeps its glyphs in input order. A Unicode or single-byte font,
// a font cut to a set of codes, or any font coded by code point, is laid out by code: a glyph
// whose code an earlier glyph holds is left out.
struct ConvertedFont {
  bool hasCell = false;  // the source gave a cell
  FontBox cell;
  // How the glyphs' values were read: the option, else the declared registry, else JIS X 0208.
  Charset charset = Charset::JisX0208;
  bool layoutByCode = false;
  DeviceCoding coding = DeviceCoding::ShiftJis;
  // Every glyph kept, in input order, under its code in the file (Shift_JIS, or the byte; or
  // the code point).
  GlyphList glyphs;
  // The glyphs written under a second code too, in input order; only when coded by code point.
  std::vector<CodeAlias> aliases;
  // The code of a glyph that the input ended inside; it is not in `glyphs`.
  std::optional<std::int32_t> unfinishedGlyphCode;
  // Blocks of consecutive codes, in input order, over every code kept (the unfinished glyph's
  // too); counted even when the glyph list stops storing.
  std::size_t inputOrderBlockCount = 0;
  // The input ends before the font says it ends.
  bool cutShort = false;
  // How many glyphs the font says it holds, when it says so.
  std::optional<std::int32_t> declaredGlyphCount;
  // Glyphs the source began, kept or left out.
  std::int64_t glyphsInInput = 0;
  // Glyphs left out because their value has no code in the file, and the first such value.
  std::int64_t skippedNoCode = 0;
  std::int32_t firstSkippedValue = 0;
  // Coded by code point: glyphs left out because their code point is above U+FFFF, and the first.
  std::int64_t aboveSixteenBits = 0;
  std::int32_t firstAboveSixteenBits = 0;
  // Coded by code point: glyphs left out at U+FFFF, whose code stands for "no glyph".
  std::int64_t noGlyphCodeLeftOut = 0;
  // Coded by code point, a single-byte font that is not Latin-1: glyphs at 80..FF left out
  // (their characters are not U+0080..U+00FF), and the first one's value.
  std::int64_t upperHalfLeftOut = 0;
  std::int32_t firstUpperHalfValue = 0;
  // In a layout by code: glyphs left out because an earlier glyph has their code, and the first
  // such value.
  std::int64_t skippedRepeated = 0;
  std::int32_t firstRepeatedValue = 0;
  // Glyphs placed by their boxes whose ink fell partly outside the cell, and the first one's value.
  std::int64_t clippedGlyphs = 0;
  std::int32_t firstClippedValue = 0;
  // An outline font: its values are code points (a single-byte code stands for its own), the
  // strike of the size its glyphs were taken from, and the glyphs that strike lacked.
  bool fromOutline = false;
  std::optional<std::int32_t> strikeSize;
  std::int64_t drawnFromOutlines = 0;
  // A font without outlines: glyphs left out because the strike lacks them, and the first's value.
  std::int64_t leftOutNotInStrike = 0;
  std::int32_t firstNotInStrike = 0;
  // Glyphs with a code of their own that the code set left out.
  std::int64_t notSelected = 0;
  // A code set was given for a single-byte font: reading stopped at its first glyph.
  bool codeSetForSingleByte = false;
  // The registry the font declares names a character set that is not converted: reading
  // stopped at its first glyph.
  std::optional<std::string> unconvertedRegistry;
};

// Receives a font from its source. Tells `events` the cell, each kept glyph and each kept glyph
// whose box differs from the cell.
class Conversion final : public FontReceiver {
 public:
  Conversion(const ConversionOptions& options, ConversionEvents& events) : options_(options), events_(events) {}
  // The events printed to `out`, as kestrow prints them.
  Conversion(const ConversionOptions& options, MessageSink& out)
      : options_(options), printed_(std::in_place, out), events_(*printed_) {}

  const ConversionOptions& options() const { return options_; }
  // The codes of the --only text, when one is given (see ConversionOptions::onlyCodes).
  const std::vector<bool>* onlyCodes() const { return options_.onlyCodes; }

  void takeCell(const FontBox& cell) override;
  void takeCharsetProperty(CharsetProperty property, std::string_view value) override;
  GlyphPlace beginGlyph(std::int32_t value) override;
  bool takeGlyphBox(const GlyphBox& box) override;
  void takeGlyphRow(std::int32_t row, std::span<const std::uint8_t> bits) override;
  void boxDiffers() override;
  void endGlyph() override;
  void endFont(const FontEnd& end) override;
  // After takeGlyphBox: the source drew only the part of the glyph a cell can hold, the rest
  // reaching beyond any cell, so the glyph counts as clipped.
  void inkBeyondTheBox() { ownInkOut_ = true; }

  // For an outline font, after endFont(): the strike used, how many glyphs it lacked that were
  // drawn from outlines, and how many it lacked in a font without outlines, and the first's value.
  void takeDrawingFacts(std::optional<std::int32_t> strikeSize, std::int64_t drawnFromOutlines, std::int64_t lacking,
                        std::int32_t firstLacking) {
    font_.fromOutline = true;
    font_.strikeSize = strikeSize;
    font_.drawnFromOutlines = drawnFromOutlines;
    font_.leftOutNotInStrike = lacking;
    font_.firstNotInStrike = firstLacking;
  }

  // A large font may be read in two parts at once, the second by a conversion of its own with
  // the same options that read the same header: whether this one's glyphs, read up to a glyph's
  // start, could be followed by another's. Kept in input order, as Shift_JIS codes, none placed
  // by its box, every bitmap stored, and no glyph begun and not ended.
  bool canBeFollowed() const;
  // Takes every glyph of `later`, a conversion of the rest of the same font that has ended,
  // after this one's, just as if this one had read them (their progress entries follow now).
  // False, with nothing changed, unless both can be followed, `later` decided on the same
  // character set and cell, and it kept every glyph it began, each drawn in the cell.
  bool appendGlyphsOf(Conversion& later);
  // The code blocks that the glyphs kept so far take in input order.
  std::size_t blockCount() const { return blockCount_.count(); }
  // From now on, tells `blocks` the block count each time a glyph is kept, from the thread that
  // feeds this conversion, and tells it now: a later part read at the same time on another thread
  // stops once the two parts would take more blocks than a file holds. nullptr stops telling.
  void tellBlockCount(std::atomic<std::size_t>* blocks) {
    toldBlocks_ = blocks;
    if (blocks != nullptr) blocks->store(blockCount_.count(), std::memory_order_relaxed);
  }

  const ConvertedFont& font() const { return font_; }
  // Hands the font over once the source has ended.
  ConvertedFont takeFont() { return std::move(font_); }

 private:
  // Once, at the first glyph or the end: how the values are read, and the layout that follows.
  void decideCharset();
  // Coded by code point: the glyph's code in the file, and a second code for it in `alias` (set
  // only when it has one); NO_CODE when it has none, or a negative code of its own when it is
  // left out, and counted here, for another reason.
  std::int32_t codePointCodeOf(std::int32_t value, std::int32_t& alias);
  bool leaveOut(std::int32_t value, std::int32_t& code, std::int32_t& alias);

  const ConversionOptions options_;  // a copy: small, and the caller's may be a temporary
  std::optional<PrintedEvents> printed_;
  ConversionEvents& events_;
  ConvertedFont font_;
  bool cellStorable_ = false;
  // In a layout by code: the codes that glyphs have had so far.
  std::vector<bool> codesSeen_;
  InputOrderBlockCount blockCount_;
  std::atomic<std::size_t>* toldBlocks_ = nullptr;
  // The header's word on the character set: each property the first time it comes, and the
  // fields of the first FONT name that has them.
  bool charsetDecided_ = false;
  std::optional<std::string> registryProperty_;
  std::optional<std::string> encodingProperty_;
  std::optional<std::string> registryInName_;
  std::optional<std::string> encodingInName_;
  bool latin1_ = false;  // a single-byte font's upper half is U+0080..U+00FF
  // The glyph being read.
  std::int32_t code_ = 0;
  std::int32_t alias_ = NO_CODE;
  std::int32_t value_ = 0;
  bool boxErrorReported_ = false;
  bool glyphOpen_ = false;            // begun and kept, not yet ended
  std::int64_t boxesDiffered_ = 0;  // glyphs told of as not drawn in the cell
  std::span<std::uint8_t> pending_;
  // With --place: the glyph's own box when its source gave one, where its top-left pixel lands
  // in the cell, and whether ink has fallen outside the cell.
  bool ownBoxGiven_ = false;
  GlyphBox ownBox_;
  std::int64_t ownLeft_ = 0;
  std::int64_t ownTop_ = 0;
  std::size_t ownRowBytes_ = 0;
  std::size_t cellRowBytes_ = 0;
  std::uint8_t ownLastByteMask_ = 0xFF;
  bool ownInkOut_ = false;
};

// How the file holds the kept glyphs: in input order, by code, or the 256 single-byte codes. A
// glyph with an alias stands at both its codes; its bitmap is not copied.
FontLayout layoutOf(const ConvertedFont& font);

// The blocks the file needs: the layout's, or in input order those counted while reading, which
// are counted also when the glyphs were not stored. 0 for a single-byte file, which has none.
std::size_t blockCountOf(const ConvertedFont& font, const FontLayout& layout);

// The bytes of the file that holds the font laid out as `layout`: header, block table, glyphs.
std::uint64_t fontxSizeOf(const ConvertedFont& font, const FontLayout& layout);

// Ok when a FONTX2 file laid out as `layout` (layoutOf's) can hold the font as it is and be read
// back, the input held all of it, and a glyph has a code; else why not. The checks run in a fixed
// order, and the first that fails gives the message.
Status checkFontFits(const ConvertedFont& font, const FontLayout& layout);
