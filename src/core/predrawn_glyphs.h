// Glyphs of an outline font drawn ahead of its conversion, in shares, by separate instances of
// kestrow that share no memory (the page's Web Workers, which have no threads): each draws its
// share of the baseline's candidates and hands it over as bytes; the converting one takes them all
// and draws, through a PredrawnDrawer, only what no share holds. The file is the same byte for
// byte as one drawn alone: the shares are drawn by the same code from the same font.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/status.h"
#include "font/glyph_drawer.h"

class PredrawnGlyphs {
 public:
  // The most bytes of bitmaps kept: a large size keeps as many glyphs as fit, and the rest are
  // drawn again where they are needed.
  static constexpr std::size_t DEFAULT_ROOM = std::size_t{16} << 20;

  explicit PredrawnGlyphs(std::size_t room = DEFAULT_ROOM) : room_(room) {}

  // Draws share `part` of `parts` of the code points the baseline is measured over, and with
  // `everyCodePoint` the font's other code points after them (a Unicode-coded file holds them
  // all): they are taken in turns of a few, turn t going to share t % parts, so that shares of
  // kanji and of simpler glyphs take about as long. At the first glyph that cannot be drawn the
  // share ends, keeping that glyph's failure, which the conversion then meets in its place.
  // Throws std::bad_alloc as drawing does.
  void drawShare(GlyphDrawer& drawer, std::uint32_t part, std::uint32_t parts, bool everyCodePoint = false);

  // The glyphs kept, and a failure met, as bytes another instance can take.
  std::vector<std::uint8_t> encode() const;
  // Takes glyphs that encode() gave. Fails, taking nothing, on bytes it did not give.
  Status take(std::span<const std::uint8_t> bytes);

  // A kept glyph, or a failure kept for the code point.
  struct Entry {
    DrawnGlyph glyph;
    std::optional<std::string> failure;
  };
  // What is kept for a code point, or null.
  const Entry* find(char32_t point) const;
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  void keep(char32_t point, Entry entry);

  std::size_t room_;
  std::unordered_map<char32_t, Entry> entries_;
};

// A drawer that answers from glyphs drawn ahead where it can, and otherwise from the font's own
// drawer. `glyphs` and `drawer` must outlive it.
class PredrawnDrawer final : public GlyphDrawer {
 public:
  PredrawnDrawer(GlyphDrawer& drawer, const PredrawnGlyphs& glyphs) : drawer_(drawer), glyphs_(glyphs) {}
  PredrawnDrawer(std::unique_ptr<GlyphDrawer> drawer, const PredrawnGlyphs& glyphs)
      : drawer_(*drawer), glyphs_(glyphs), owned_(std::move(drawer)) {}
  bool hasGlyph(char32_t codePoint) const override { return drawer_.hasGlyph(codePoint); }
  std::vector<char32_t> codePoints() const override { return drawer_.codePoints(); }
  bool strikeLacks(char32_t codePoint) const override { return drawer_.strikeLacks(codePoint); }
  Status draw(char32_t codePoint, DrawnGlyph& glyph) override;
  double ascentPixels() const override { return drawer_.ascentPixels(); }
  std::optional<std::int32_t> strikeSize() const override { return drawer_.strikeSize(); }
  Status openAnother(std::unique_ptr<GlyphDrawer>& other) const override;

 private:
  GlyphDrawer& drawer_;
  const PredrawnGlyphs& glyphs_;
  std::unique_ptr<GlyphDrawer> owned_;  // the font's drawer, when this one opened it (openAnother)
};
