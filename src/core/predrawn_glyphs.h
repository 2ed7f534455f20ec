// Glyphs of an outline font drawn ahead of its conversion, in shares, by separate instances of
// kestrow that share no memory (the page's Web Workers, which have no threads): each draws its
// share of the glyphs the conversion will draw and hands it over as bytes; the converting one
// takes them all and draws, through a PredrawnDrawer, only what no share holds. The file is the
// same byte for byte as one drawn alone: the shares are drawn by the same code from the same font,
// at the same size, and a glyph no share holds is drawn where it is needed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/status.h"
#include "font/glyph_drawer.h"

// How the glyphs were drawn: the face, the pixel size, and whether bitmap strikes were passed
// over (--outline). Glyphs are taken only by a conversion that draws the same way.
struct DrawnWith {
  std::int32_t face = 0;
  std::int32_t size = 0;
  bool ignoreStrikes = false;
  bool operator==(const DrawnWith&) const = default;
};

class PredrawnGlyphs {
 public:
  // The most bytes of bitmaps kept, all shares together: each share keeps at most its part of it,
  // so that every share fits; past that, glyphs are drawn where they are needed.
  static constexpr std::size_t DEFAULT_ROOM = std::size_t{16} << 20;

  explicit PredrawnGlyphs(std::size_t room = DEFAULT_ROOM) : room_(room) {}

  // Draws share `part` of `parts` of the code points the baseline is measured over, and with
  // `everyCodePoint` the font's other code points after them (a Unicode-coded file holds them
  // all): they are taken in turns of a few, turn t going to share t % parts, so that shares of
  // kanji and of simpler glyphs take about as long. The share ends at the first glyph that cannot
  // be drawn (the conversion draws that one itself, and fails there as it would alone) or that
  // its part of the room cannot hold. Throws std::bad_alloc as drawing does.
  void drawShare(GlyphDrawer& drawer, DrawnWith drawnWith, std::uint32_t part, std::uint32_t parts,
                 bool everyCodePoint = false);

  // The glyphs kept, as bytes another instance can take.
  std::vector<std::uint8_t> encode() const;
  // Takes glyphs that encode() gave, drawn as those already kept were. Fails, taking nothing, on
  // bytes it did not give or glyphs drawn otherwise.
  Status take(std::span<const std::uint8_t> bytes);

  // The glyph kept for a code point, or null.
  const DrawnGlyph* find(char32_t point) const;
  // How the glyphs were drawn; none while no glyph is kept.
  const std::optional<DrawnWith>& drawnWith() const { return drawnWith_; }
  std::size_t size() const { return glyphs_.size(); }
  bool empty() const { return glyphs_.empty(); }

 private:
  bool keep(char32_t point, DrawnGlyph&& glyph, std::size_t& room);

  std::size_t room_;
  std::optional<DrawnWith> drawnWith_;
  std::unordered_map<char32_t, DrawnGlyph> glyphs_;
};

// A drawer that answers from glyphs drawn ahead where it can, and otherwise from the font's own
// drawer. `glyphs` (and `drawer`, when given by reference) must outlive it.
class PredrawnDrawer final : public GlyphDrawer {
 public:
  PredrawnDrawer(GlyphDrawer& drawer, const PredrawnGlyphs& glyphs) : drawer_(drawer), glyphs_(glyphs) {}
  PredrawnDrawer(std::unique_ptr<GlyphDrawer> drawer, const PredrawnGlyphs& glyphs)
      : drawer_(*drawer), glyphs_(glyphs), owned_(std::move(drawer)) {}
  bool hasGlyph(char32_t codePoint) const override { return drawer_.hasGlyph(codePoint); }
  std::vector<char32_t> codePoints() const override { return drawer_.codePoints(); }
  bool strikeLacks(char32_t codePoint) const override { return drawer_.strikeLacks(codePoint); }
  Status draw(char32_t codePoint, DrawnGlyph& glyph) override;
  bool holdsDrawn(char32_t codePoint) const override { return glyphs_.find(codePoint) != nullptr; }
  double ascentPixels() const override { return drawer_.ascentPixels(); }
  std::optional<std::int32_t> strikeSize() const override { return drawer_.strikeSize(); }
  Status openAnother(std::unique_ptr<GlyphDrawer>& other) const override;

 private:
  GlyphDrawer& drawer_;
  const PredrawnGlyphs& glyphs_;
  std::unique_ptr<GlyphDrawer> owned_;  // the font's drawer, when this one opened it (openAnother)
};
