// An outline font through the core, from a drawer written here: which code points each file
// holds, the glyphs a strike lacks, the baseline and the placing.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/outline_conversion.h"
#include "test_support.h"

namespace {

// Draws every glyph as a 2x2 square one column right of the origin, its top `top` rows above
// the baseline. U+4E00 is missing from its strike.
class SquareDrawer final : public GlyphDrawer {
 public:
  explicit SquareDrawer(std::set<char32_t> points, std::int32_t top = 2) : points_(std::move(points)), top_(top) {}
  bool hasGlyph(char32_t point) const override { return points_.count(point) == 1; }
  std::vector<char32_t> codePoints() const override { return {points_.begin(), points_.end()}; }
  Status draw(char32_t point, DrawnGlyph& glyph) override {
    glyph = DrawnGlyph{2, 2, 1, top_, 1, {0xC0, 0xC0}, point != 0x4E00};
    ++draws;
    return Status::ok();
  }
  double ascentPixels() const override { return 6.0; }
  std::optional<std::int32_t> strikeSize() const override { return 8; }
  Status openAnother(std::unique_ptr<GlyphDrawer>&) const override { return Status::error("one drawer only"); }
  int draws = 0;

 private:
  std::set<char32_t> points_;
  std::int32_t top_;
};

struct Converted {
  ConvertedFont font;
  std::string out;
};

Converted convertWith(SquareDrawer& drawer, OutlineSettings settings) {
  ConversionOptions options;
  options.charset = settings.singleByte ? Charset::SingleByte : Charset::Unicode;
  options.place = true;
  options.coding = settings.coding;
  options.singleBytesAreLatin1 = true;
  StringSink out;
  Conversion conversion(options, out);
  EXPECT_TRUE(convertOutlineFont(drawer, settings, conversion).isOk());
  return {conversion.takeFont(), out.text()};
}

TEST(OutlineConversion, HoldsTheFilesCodePointsCountsWhatTheStrikeLacksAndPlacesOnTheBaseline) {
  // あ (82a0), 一 (88ea), A and ｱ (single-byte 41 and b1), and U+00C0, which has no CP932 code.
  SquareDrawer drawer({0x3042, 0x4E00, 0x41, 0xFF71, 0xC0});
  const Converted full = convertWith(drawer, OutlineSettings{8, std::nullopt, std::nullopt, false});
  EXPECT_EQ(std::vector<std::int32_t>(full.font.glyphs.codes().begin(), full.font.glyphs.codes().end()),
            (std::vector<std::int32_t>{0x82A0, 0x88EA}));
  EXPECT_EQ(full.font.drawnFromOutlines, 1);
  EXPECT_EQ(full.font.strikeSize, 8);
  EXPECT_EQ(full.font.cell.width, 8);
  // Ink rows 1 and 0 above the baseline fit for B in 2..8; 6, the ascent, is chosen: the square
  // lands on rows 4 and 5, columns 1 and 2.
  EXPECT_EQ(bytesOf(full.font.glyphs.bitmap(0)), (std::vector<std::uint8_t>{0, 0, 0, 0, 0x60, 0x60, 0, 0}));
  EXPECT_EQ(outlineBaselineOf(full.font), 6);
  // Measured over both files' code points (4 with glyphs), each drawn once: those of the file are
  // kept from the measuring.
  EXPECT_EQ(drawer.draws, 4);

  const Converted half = convertWith(drawer, OutlineSettings{8, std::nullopt, std::nullopt, true});
  EXPECT_EQ(std::vector<std::int32_t>(half.font.glyphs.codes().begin(), half.font.glyphs.codes().end()),
            (std::vector<std::int32_t>{0x41, 0xB1}));
  EXPECT_EQ(half.font.cell.width, 4);
  EXPECT_EQ(half.font.drawnFromOutlines, 0);
  EXPECT_EQ(outlineBaselineOf(half.font), 6);  // one baseline for the pair
}

TEST(OutlineConversion, ABaselineGivenPlacesThereAndInkOutsideIsCounted) {
  SquareDrawer drawer({0x3042}, 9);
  const Converted font = convertWith(drawer, OutlineSettings{8, std::nullopt, 8, false});
  // Rows 8 - 9 = -1 and 0: the upper row of ink is outside the cell.
  EXPECT_EQ(bytesOf(font.font.glyphs.bitmap(0)), (std::vector<std::uint8_t>{0x60, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(font.font.clippedGlyphs, 1);
  EXPECT_EQ(font.font.firstClippedValue, 0x3042);
  EXPECT_EQ(outlineBaselineOf(font.font), 8);
  EXPECT_EQ(drawer.draws, 1);  // no measuring
}

}  // namespace
