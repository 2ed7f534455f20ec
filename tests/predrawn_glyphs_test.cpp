// Glyphs drawn ahead in shares (the page's two workers): the bytes they travel as, and a
// conversion that takes them giving the file it gives alone, from a real font and from a drawer
// written here that fails where it is told to.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/run.h"
#include "core/outline_conversion.h"
#include "core/predrawn_glyphs.h"
#include "freetype/freetype_source.h"
#include "test_support.h"

namespace {

const std::string IPA_GOTHIC = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// Draws each glyph as a column of `point % 7 + 1` rows, its top at `point % 5` (some glyphs stand
// apart from the rest, so the baseline depends on every one of them); fails on `failing`, and
// counts what it draws.
class ColumnDrawer final : public GlyphDrawer {
 public:
  explicit ColumnDrawer(std::set<char32_t> points, std::set<char32_t> failing = {})
      : points_(std::move(points)), failing_(std::move(failing)) {}
  bool hasGlyph(char32_t point) const override { return points_.count(point) == 1; }
  std::vector<char32_t> codePoints() const override { return {points_.begin(), points_.end()}; }
  bool strikeLacks(char32_t) const override { return false; }
  Status draw(char32_t point, DrawnGlyph& glyph) override {
    ++draws;
    if (failing_.count(point) == 1) return Status::error("cannot draw " + std::to_string(point));
    const std::int32_t rows = static_cast<std::int32_t>(point % 7) + 1;
    glyph = DrawnGlyph{1, rows, static_cast<std::int32_t>(point % 3), static_cast<std::int32_t>(point % 5), 1,
                       std::vector<std::uint8_t>(static_cast<std::size_t>(rows), 0x80), point % 2 == 0, false};
    return Status::ok();
  }
  double ascentPixels() const override { return 5.0; }
  std::optional<std::int32_t> strikeSize() const override { return std::nullopt; }
  Status openAnother(std::unique_ptr<GlyphDrawer>&) const override { return Status::error("one drawer only"); }
  int draws = 0;

 private:
  std::set<char32_t> points_;
  std::set<char32_t> failing_;
};

struct Outcome {
  Status status = Status::ok();
  std::vector<std::int32_t> codes;
  std::vector<std::vector<std::uint8_t>> bitmaps;
  std::int32_t baseline = 0;
};

Outcome convertWith(GlyphDrawer& drawer, DeviceCoding coding = DeviceCoding::ShiftJis) {
  ConversionOptions options;
  options.charset = Charset::Unicode;
  options.place = true;
  options.coding = coding;
  StringSink out;
  Conversion conversion(options, out);
  Outcome outcome;
  outcome.status = convertOutlineFont(drawer, OutlineSettings{8, std::nullopt, std::nullopt, false, coding}, conversion);
  const ConvertedFont font = conversion.takeFont();
  outcome.codes.assign(font.glyphs.codes().begin(), font.glyphs.codes().end());
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) outcome.bitmaps.push_back(bytesOf(font.glyphs.bitmap(i)));
  if (outcome.status.isOk()) outcome.baseline = outlineBaselineOf(font);
  return outcome;
}

// Shares `parts` of `parts` drawn by drawers of their own, each handed over as bytes, all taken.
PredrawnGlyphs sharesOf(const std::set<char32_t>& points, const std::set<char32_t>& failing, std::uint32_t parts,
                        std::set<std::uint32_t> taken = {}, bool everyCodePoint = false) {
  PredrawnGlyphs glyphs;
  for (std::uint32_t part = 0; part < parts; ++part) {
    if (!taken.empty() && taken.count(part) == 0) continue;
    ColumnDrawer drawer(points, failing);
    PredrawnGlyphs share;
    share.drawShare(drawer, part, parts, everyCodePoint);
    EXPECT_TRUE(glyphs.take(share.encode()).isOk());
  }
  return glyphs;
}

// How many of the points the baseline is measured over.
std::size_t candidatesAmong(const std::set<char32_t>& points) {
  std::size_t count = 0;
  for (const char32_t point : baselineCandidates()) count += points.count(point);
  return count;
}

// Hiragana, kanji (some without a CP932 code, which the baseline is not measured over) and
// ASCII: both files' candidates, over many turns.
std::set<char32_t> somePoints() {
  std::set<char32_t> points;
  for (char32_t point = 0x3041; point <= 0x3093; ++point) points.insert(point);
  for (char32_t point = 0x4E00; point <= 0x4EFF; ++point) points.insert(point);
  for (char32_t point = 0x21; point <= 0x7E; ++point) points.insert(point);
  return points;
}

TEST(PredrawnGlyphs, SharesTogetherGiveTheSameGlyphsAndBaselineWithoutDrawingAgain) {
  const std::set<char32_t> points = somePoints();
  ColumnDrawer alone(points);
  const Outcome expected = convertWith(alone);
  ASSERT_TRUE(expected.status.isOk());
  for (const std::uint32_t parts : {1u, 2u, 3u}) {
    const PredrawnGlyphs glyphs = sharesOf(points, {}, parts);
    EXPECT_EQ(glyphs.size(), candidatesAmong(points)) << parts;
    ColumnDrawer font(points);
    PredrawnDrawer drawer(font, glyphs);
    const Outcome got = convertWith(drawer);
    EXPECT_EQ(font.draws, 0) << parts;  // every glyph came from a share
    EXPECT_EQ(got.codes, expected.codes) << parts;
    EXPECT_EQ(got.bitmaps, expected.bitmaps) << parts;
    EXPECT_EQ(got.baseline, expected.baseline) << parts;
  }
  // A Unicode-coded file holds every glyph of the font: with them all in the shares, none is
  // drawn again.
  ColumnDrawer unicodeAlone(points);
  const Outcome unicode = convertWith(unicodeAlone, DeviceCoding::Unicode);
  EXPECT_GT(unicode.codes.size(), candidatesAmong(points));
  const PredrawnGlyphs all = sharesOf(points, {}, 2, {}, true);
  EXPECT_EQ(all.size(), points.size());
  ColumnDrawer font(points);
  PredrawnDrawer drawer(font, all);
  const Outcome got = convertWith(drawer, DeviceCoding::Unicode);
  EXPECT_EQ(font.draws, 0);
  EXPECT_EQ(got.codes, unicode.codes);
  EXPECT_EQ(got.bitmaps, unicode.bitmaps);
}

TEST(PredrawnGlyphs, AMissingShareIsDrawnWhereItIsNeeded) {
  const std::set<char32_t> points = somePoints();
  ColumnDrawer alone(points);
  const Outcome expected = convertWith(alone);
  const PredrawnGlyphs glyphs = sharesOf(points, {}, 3, {0, 2});
  ColumnDrawer font(points);
  PredrawnDrawer drawer(font, glyphs);
  const Outcome got = convertWith(drawer);
  EXPECT_EQ(font.draws, static_cast<int>(candidatesAmong(points) - glyphs.size()));
  EXPECT_GT(font.draws, 0);
  EXPECT_EQ(got.bitmaps, expected.bitmaps);
  EXPECT_EQ(got.baseline, expected.baseline);
}

// A glyph that cannot be drawn ends its share; the conversion meets the failure in its place, and
// the first in the candidates' order is the one reported, whichever share held it.
TEST(PredrawnGlyphs, TheFirstFailureInTheCandidatesOrderIsReportedWhicheverShareHeldIt) {
  const std::set<char32_t> points = somePoints();
  for (const std::set<char32_t>& failing : std::vector<std::set<char32_t>>{{0x3050}, {0x3060}, {0x3050, 0x3060}, {0x4E80, 0x41}}) {
    ColumnDrawer alone(points, failing);
    const Outcome expected = convertWith(alone);
    ASSERT_FALSE(expected.status.isOk());
    const PredrawnGlyphs glyphs = sharesOf(points, failing, 2);
    ColumnDrawer font(points);  // draws every glyph: the failure can only come from a share
    PredrawnDrawer drawer(font, glyphs);
    const Outcome got = convertWith(drawer);
    EXPECT_EQ(got.status.message(), expected.status.message()) << static_cast<std::uint32_t>(*failing.begin());
  }
  // 0x3050 and 0x3060 lie in different turns of 16 (the candidates run in code order): each share
  // stops at its own.
  PredrawnGlyphs first;
  ColumnDrawer drawer(points, {0x3050, 0x3060});
  first.drawShare(drawer, 0, 2);
  PredrawnGlyphs second;
  ColumnDrawer other(points, {0x3050, 0x3060});
  second.drawShare(other, 1, 2);
  const auto failed = [](const PredrawnGlyphs& glyphs, char32_t point) {
    return glyphs.find(point) != nullptr && glyphs.find(point)->failure.has_value();
  };
  EXPECT_NE(failed(first, 0x3050), failed(second, 0x3050));
  EXPECT_NE(failed(first, 0x3060), failed(second, 0x3060));
}

TEST(PredrawnGlyphs, BytesKeepEveryFieldAndAnythingElseIsRefusedWhole) {
  PredrawnGlyphs glyphs;
  ColumnDrawer drawer({0x3042, 0x41, 0x42, 0x43}, {0x42});
  glyphs.drawShare(drawer, 0, 1);
  const std::vector<std::uint8_t> bytes = glyphs.encode();
  PredrawnGlyphs copy;
  ASSERT_TRUE(copy.take(bytes).isOk());
  ASSERT_EQ(copy.size(), glyphs.size());
  for (const char32_t point : {0x3042, 0x41, 0x42, 0x43}) {
    const PredrawnGlyphs::Entry* a = glyphs.find(point);
    const PredrawnGlyphs::Entry* b = copy.find(point);
    ASSERT_EQ(a == nullptr, b == nullptr) << static_cast<std::uint32_t>(point);
    if (a == nullptr) continue;
    EXPECT_EQ(a->failure, b->failure);
    EXPECT_EQ(std::tie(a->glyph.width, a->glyph.rows, a->glyph.left, a->glyph.top, a->glyph.pitch, a->glyph.bits,
                       a->glyph.fromStrike, a->glyph.outsized),
              std::tie(b->glyph.width, b->glyph.rows, b->glyph.left, b->glyph.top, b->glyph.pitch, b->glyph.bits,
                       b->glyph.fromStrike, b->glyph.outsized));
  }
  // The share stopped at U+0042, which cannot be drawn (the double-byte candidates come first):
  // U+0043 after it was not drawn.
  EXPECT_EQ(glyphs.size(), 3u);
  EXPECT_TRUE(glyphs.find(0x42)->failure.has_value());
  EXPECT_FALSE(glyphs.find(0x3042)->failure.has_value());
  EXPECT_EQ(glyphs.find(0x43), nullptr);

  // Cut short anywhere, one byte too many, or a field changed: refused, nothing taken.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    PredrawnGlyphs cut;
    EXPECT_FALSE(cut.take(std::span(bytes.data(), size)).isOk()) << size;
    EXPECT_TRUE(cut.empty()) << size;
  }
  std::vector<std::uint8_t> longer = bytes;
  longer.push_back(0);
  std::vector<std::uint8_t> magic = bytes;
  magic[0] ^= 1;
  for (const auto& bad : {longer, magic}) {
    PredrawnGlyphs refused;
    EXPECT_FALSE(refused.take(bad).isOk());
    EXPECT_TRUE(refused.empty());
  }
}

// Past its room a store keeps no more bitmaps (a failure still), and the rest are drawn again.
TEST(PredrawnGlyphs, PastItsRoomAStoreKeepsNoMoreGlyphs) {
  const std::set<char32_t> points = somePoints();
  PredrawnGlyphs small(10);  // bitmaps of 1 to 7 bytes: a few fit
  ColumnDrawer drawer(points);
  small.drawShare(drawer, 0, 1);
  EXPECT_GT(small.size(), 0u);
  EXPECT_LT(small.size(), 10u);
  PredrawnGlyphs none(0);
  ASSERT_TRUE(none.take(sharesOf(points, {}, 1).encode()).isOk());
  EXPECT_TRUE(none.empty());
}

// The same file from a run given both halves of a real font's glyphs as from a run alone, at
// sizes of every kind, in both codings, with the glyphs of both files.
TEST(PredrawnGlyphs, ARealFontConvertedFromSharesIsTheSameFile) {
  if (!haveFile(IPA_GOTHIC)) GTEST_SKIP() << "needs Debian's fonts-ipafont-gothic";
  const std::string fontBytes = readFileBytes(IPA_GOTHIC);
  const std::span<const std::uint8_t> font(reinterpret_cast<const std::uint8_t*>(fontBytes.data()), fontBytes.size());
  TempDir dir;
  for (const std::int32_t size : {11, 16, 24}) {
    PredrawnGlyphs glyphs;
    for (std::uint32_t part = 0; part < 2; ++part) {
      std::unique_ptr<GlyphDrawer> drawer;
      ASSERT_TRUE(openOutlineFont(font, 0, size, false, drawer).isOk());
      PredrawnGlyphs share;
      share.drawShare(*drawer, part, 2, true);
      ASSERT_TRUE(glyphs.take(share.encode()).isOk());
    }
    // Every glyph of the font, not only those with a CP932 code, drawn once by one of the shares.
    std::unique_ptr<GlyphDrawer> drawer;
    ASSERT_TRUE(openOutlineFont(font, 0, size, false, drawer).isOk());
    std::set<char32_t> mapped;
    for (const char32_t point : baselineCandidates())
      if (drawer->hasGlyph(point)) mapped.insert(point);
    const std::size_t candidates = mapped.size();
    for (const char32_t point : drawer->codePoints()) mapped.insert(point);
    EXPECT_EQ(glyphs.size(), mapped.size());
    EXPECT_GT(mapped.size(), candidates);
    for (const DeviceCoding coding : {DeviceCoding::ShiftJis, DeviceCoding::Unicode}) {
      for (const bool singleByte : {false, true}) {
        Settings settings;
        settings.size = size;
        settings.codes = coding;
        settings.singleByte = singleByte;
        ConversionEvents events;
        const ConversionReport alone = runConversion(settings, IPA_GOTHIC, dir.file("alone.fnt"), events);
        const ConversionReport shared = runConversion(settings, IPA_GOTHIC, dir.file("shared.fnt"), events, &glyphs);
        const std::string what = std::to_string(size) + (singleByte ? " single-byte" : "") +
                                 (coding == DeviceCoding::Unicode ? " unicode" : "");
        EXPECT_EQ(alone.status, EXIT_WRITTEN) << what;
        EXPECT_EQ(shared.status, alone.status) << what;
        EXPECT_EQ(shared.baseline, alone.baseline) << what;
        EXPECT_EQ(readFileBytes(dir.file("shared.fnt")), readFileBytes(dir.file("alone.fnt"))) << what;
      }
    }
  }
  // The run takes the glyphs it is given: one drawn otherwise lands in the file.
  PredrawnGlyphs other;
  ColumnDrawer column({0x3042});
  other.drawShare(column, 0, 1);
  Settings settings;
  settings.size = 16;
  ConversionEvents events;
  ASSERT_EQ(runConversion(settings, IPA_GOTHIC, dir.file("alone.fnt"), events).status, EXIT_WRITTEN);
  ASSERT_EQ(runConversion(settings, IPA_GOTHIC, dir.file("other.fnt"), events, &other).status, EXIT_WRITTEN);
  const std::string alone = readFileBytes(dir.file("alone.fnt"));
  const std::string withOther = readFileBytes(dir.file("other.fnt"));
  ASSERT_EQ(alone.size(), withOther.size());
  EXPECT_NE(alone, withOther);
}

}  // namespace
