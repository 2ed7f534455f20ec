// Glyphs drawn ahead in shares (the page's two workers): the bytes they travel as, and a
// conversion that takes them giving the file it gives alone, from a real font and from a drawer
// written here that fails where it is told to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/baseline.h"
#include "job/font_input.h"
#include "job/job.h"
#include "job/report_text.h"
#include "core/outline_conversion.h"
#include "core/predrawn_glyphs.h"
#include "freetype/outline_drawer.h"
#include "test_support.h"

namespace {

const std::string IPA_GOTHIC = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// Draws each glyph as a column of `point % 7 + 1` rows, its top at `point % 5` (some glyphs stand
// apart from the rest, so the baseline depends on every one of them), outsized where `point % 4`
// is 1 (left out of the baseline), the space 9 columns wide and without rows; fails on `failing`,
// and counts what it draws.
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
    if (point == 0x20) {  // no rows, 9 columns wide: 2 bytes a row
      glyph = DrawnGlyph{9, 0, 0, 0, 2, {}, false, true};
      return Status::ok();
    }
    const std::int32_t rows = static_cast<std::int32_t>(point % 7) + 1;
    glyph = DrawnGlyph{1, rows, static_cast<std::int32_t>(point % 3), static_cast<std::int32_t>(point % 5), 1,
                       std::vector<std::uint8_t>(static_cast<std::size_t>(rows), 0x80), point % 2 == 0, point % 4 == 1};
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

// How the shares here are drawn.
constexpr DrawnWith DRAWN{0, 8, false};

// Where the space's glyph (the only one without rows) begins in a share's bytes, or 0: the bytes
// are a header of five words, then each glyph's code point, six words and its rows.
std::size_t spaceGlyphAt(const std::vector<std::uint8_t>& bytes) {
  for (std::size_t at = 20; at + 28 <= bytes.size();) {
    const auto word = [&](std::size_t offset) {
      return static_cast<std::uint32_t>(bytes[at + offset]) | static_cast<std::uint32_t>(bytes[at + offset + 1]) << 8 |
             static_cast<std::uint32_t>(bytes[at + offset + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + offset + 3]) << 24;
    };
    if (word(0) == 0x20) return at;
    at += 28 + static_cast<std::size_t>(word(8)) * word(20);
  }
  return 0;
}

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
    share.drawShare(drawer, DRAWN, part, parts, everyCodePoint);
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

// A glyph that cannot be drawn ends its share and is not kept: the conversion draws it itself and
// fails there as it does alone, and a failure in a share alone (the helper out of memory) is not
// the conversion's.
TEST(PredrawnGlyphs, AGlyphThatCannotBeDrawnEndsItsShareAndIsDrawnByTheConversion) {
  const std::set<char32_t> points = somePoints();
  for (const std::set<char32_t>& failing : std::vector<std::set<char32_t>>{{0x3050}, {0x3050, 0x3060}, {0x4E80, 0x41}}) {
    ColumnDrawer alone(points, failing);
    const Outcome expected = convertWith(alone);
    ASSERT_FALSE(expected.status.isOk());
    const PredrawnGlyphs glyphs = sharesOf(points, failing, 2);
    for (const char32_t point : failing) EXPECT_EQ(glyphs.find(point), nullptr);
    ColumnDrawer font(points, failing);
    PredrawnDrawer drawer(font, glyphs);
    EXPECT_EQ(convertWith(drawer).status.message(), expected.status.message());
    ColumnDrawer sound(points);
    const Outcome whole = convertWith(sound);
    PredrawnDrawer fromShares(sound, glyphs);
    const Outcome got = convertWith(fromShares);
    EXPECT_TRUE(got.status.isOk()) << got.status.message();
    EXPECT_EQ(got.bitmaps, whole.bitmaps);
  }
  // The share that meets U+3050 (turns of 16 candidates, by turns) stops there: its glyphs before
  // it are kept, none after.
  const std::vector<char32_t> candidates = baselineCandidates();
  const std::size_t failingAt = static_cast<std::size_t>(std::find(candidates.begin(), candidates.end(), 0x3050) - candidates.begin());
  const std::uint32_t part = static_cast<std::uint32_t>(failingAt / 16 % 2);
  PredrawnGlyphs share;
  ColumnDrawer drawer(points, {0x3050});
  share.drawShare(drawer, DRAWN, part, 2);
  std::size_t before = 0;
  std::size_t after = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (i / 16 % 2 != part || points.count(candidates[i]) == 0) continue;
    const bool kept = share.find(candidates[i]) != nullptr;
    EXPECT_EQ(kept, i < failingAt) << i;
    (i < failingAt ? before : after) += 1;
  }
  EXPECT_GT(before, 0u);
  EXPECT_GT(after, 0u);
}

TEST(PredrawnGlyphs, BytesKeepEveryFieldAndAnythingElseIsRefusedWhole) {
  PredrawnGlyphs glyphs;
  ColumnDrawer drawer({0x3042, 0x20, 0x41, 0x42});
  glyphs.drawShare(drawer, DRAWN, 0, 1);
  ASSERT_EQ(glyphs.size(), 4u);
  const std::vector<std::uint8_t> bytes = glyphs.encode();
  PredrawnGlyphs copy;
  ASSERT_TRUE(copy.take(bytes).isOk());
  ASSERT_EQ(copy.size(), glyphs.size());
  EXPECT_EQ(copy.drawnWith(), glyphs.drawnWith());
  for (const char32_t point : {0x3042, 0x20, 0x41, 0x42}) {
    const DrawnGlyph* a = glyphs.find(point);
    const DrawnGlyph* b = copy.find(point);
    ASSERT_TRUE(a != nullptr && b != nullptr) << static_cast<std::uint32_t>(point);
    EXPECT_EQ(std::tie(a->width, a->rows, a->left, a->top, a->pitch, a->bits, a->fromStrike, a->outsized),
              std::tie(b->width, b->rows, b->left, b->top, b->pitch, b->bits, b->fromStrike, b->outsized));
  }

  // Cut short anywhere, one byte too many, another magic, a row narrower than the glyph: refused,
  // nothing taken.
  std::vector<std::vector<std::uint8_t>> refused;
  for (std::size_t size = 0; size < bytes.size(); ++size) refused.emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
  refused.push_back(bytes);
  refused.back().push_back(0);
  refused.push_back(bytes);
  refused.back()[0] ^= 1;
  refused.push_back(bytes);
  const std::size_t space = spaceGlyphAt(bytes);
  ASSERT_NE(space, 0u);
  refused.back()[space + 20] = 1;  // the space's pitch: 2 bytes hold its 9 columns
  // One glyph, U+0041: 3 rows of 1 byte. Its words after the header's five: point, width, rows,
  // left, top, pitch, flags; then the bits. A glyph whose rows of `pitch` bytes are not its bits,
  // or with a size below 0 or a flag unknown, is refused.
  PredrawnGlyphs one;
  ColumnDrawer single({0x41});
  one.drawShare(single, DRAWN, 0, 1);
  const std::vector<std::uint8_t> oneBytes = one.encode();
  ASSERT_EQ(oneBytes.size(), 48u + 3u);
  for (const auto& [at, word] : std::vector<std::pair<std::size_t, std::uint32_t>>{
           {24, 0xFFFFFFFF}, {28, 4}, {28, 0xFFFFFFFF}, {40, 2}, {44, 4}}) {
    refused.push_back(oneBytes);
    for (std::size_t i = 0; i < 4; ++i) refused.back()[at + i] = static_cast<std::uint8_t>(word >> (8 * i));
  }
  for (const auto& bad : refused) {
    PredrawnGlyphs store;
    EXPECT_FALSE(store.take(bad).isOk()) << bad.size();
    EXPECT_TRUE(store.empty()) << bad.size();
  }
  // Glyphs drawn at another size are not taken beside these, nor used by a conversion at this one.
  PredrawnGlyphs other;
  ColumnDrawer otherDrawer({0x3044});
  other.drawShare(otherDrawer, DrawnWith{0, 9, false}, 0, 1);
  PredrawnGlyphs store = PredrawnGlyphs();
  ASSERT_TRUE(store.take(bytes).isOk());
  EXPECT_FALSE(store.take(other.encode()).isOk());
  EXPECT_EQ(store.find(0x3044), nullptr);
  other.drawShare(otherDrawer, DRAWN, 0, 1);  // drawn otherwise than the glyphs it holds: nothing
  EXPECT_EQ(other.drawnWith(), (DrawnWith{0, 9, false}));
}

// A share keeps at most its part of the room, ending at the first glyph past it; the other
// shares' then fit beside it, and what none holds is drawn where it is needed.
TEST(PredrawnGlyphs, AShareKeepsItsPartOfTheRoom) {
  const std::set<char32_t> points = somePoints();
  ColumnDrawer alone(points);
  const Outcome expected = convertWith(alone);
  // Bitmaps of 1 to 7 bytes, some 1,200 bytes in all: 200 bytes a share holds a few dozen.
  PredrawnGlyphs glyphs(400);
  ColumnDrawer first(points);
  glyphs.drawShare(first, DRAWN, 0, 2);
  const std::size_t kept = glyphs.size();
  EXPECT_GT(kept, 10u);
  EXPECT_LT(kept, candidatesAmong(points) / 2);
  std::size_t bytes = 0;
  for (const char32_t point : points)
    if (const DrawnGlyph* glyph = glyphs.find(point)) bytes += glyph->bits.size();
  EXPECT_LE(bytes, 200u);
  EXPECT_GT(bytes, 190u);  // it stopped at the first glyph that did not fit
  PredrawnGlyphs second;
  ColumnDrawer secondDrawer(points);
  second.drawShare(secondDrawer, DRAWN, 1, 2);
  PredrawnGlyphs secondPart(400);
  secondPart.drawShare(secondDrawer, DRAWN, 1, 2);
  ASSERT_TRUE(glyphs.take(secondPart.encode()).isOk());
  EXPECT_EQ(glyphs.size(), kept + secondPart.size());
  ColumnDrawer font(points);
  PredrawnDrawer drawer(font, glyphs);
  const Outcome got = convertWith(drawer);
  EXPECT_EQ(font.draws, static_cast<int>(candidatesAmong(points) - glyphs.size()));
  EXPECT_EQ(got.bitmaps, expected.bitmaps);
  EXPECT_EQ(got.baseline, expected.baseline);
  // A glyph that fills its share's room exactly is kept (U+0041: 3 bytes).
  for (const std::size_t room : {std::size_t{2}, std::size_t{3}}) {
    PredrawnGlyphs exact(room);
    ColumnDrawer oneGlyph({0x41});
    exact.drawShare(oneGlyph, DRAWN, 0, 1);
    EXPECT_EQ(exact.size(), room == 3 ? 1u : 0u) << room;
  }
  // A store with no room left takes no glyph.
  PredrawnGlyphs none(0);
  ASSERT_TRUE(none.take(second.encode()).isOk());
  EXPECT_TRUE(none.empty());
}

// The same file from a run given both halves of a real font's glyphs as from a run alone, at
// sizes of every kind, in both codings, whole and cut to a text, with the glyphs of both files.
TEST(PredrawnGlyphs, ARealFontConvertedFromSharesIsTheSameFile) {
  if (!haveFile(IPA_GOTHIC)) GTEST_SKIP() << "needs Debian's fonts-ipafont-gothic";
  const std::string fontBytes = readFileBytes(IPA_GOTHIC);
  const std::span<const std::uint8_t> font(reinterpret_cast<const std::uint8_t*>(fontBytes.data()), fontBytes.size());
  TempDir dir;
  writeFileBytes(dir.file("text.txt"), "日本語のテキスト ABC ｶﾅ");
  for (const std::int32_t size : {11, 16, 24}) {
    for (const DeviceCoding coding : {DeviceCoding::ShiftJis, DeviceCoding::Unicode}) {
      for (const bool only : {false, true}) {
        Settings settings;
        settings.size = size;
        settings.codes = coding;
        if (only) settings.only = OnlySetting{dir.file("text.txt"), std::nullopt};
        PredrawnGlyphs glyphs;
        for (std::uint32_t part = 0; part < 2; ++part) {
          PredrawnGlyphs share;
          drawOutlineShare(font, settings, part, 2, share);
          ASSERT_TRUE(glyphs.take(share.encode()).isOk());
        }
        // The glyphs the baseline is measured over, and a Unicode file's every other glyph.
        std::unique_ptr<GlyphDrawer> drawer;
        ASSERT_TRUE(openOutlineFont(font, 0, size, false, drawer).isOk());
        std::set<char32_t> mapped;
        for (const char32_t point : baselineCandidates())
          if (drawer->hasGlyph(point)) mapped.insert(point);
        if (coding == DeviceCoding::Unicode && !only)
          for (const char32_t point : drawer->codePoints()) mapped.insert(point);
        EXPECT_EQ(glyphs.size(), mapped.size());
        for (const bool singleByte : {false, true}) {
          if (only && singleByte) continue;  // --only cuts double-byte files
          settings.singleByte = singleByte;
          ConversionEvents events;
          const ConversionReport alone = runConversion(settings, IPA_GOTHIC, dir.file("alone.fnt"), events);
          const ConversionReport shared = runConversion(settings, IPA_GOTHIC, dir.file("shared.fnt"), events, &glyphs);
          const std::string what = std::to_string(size) + (singleByte ? " single-byte" : "") +
                                   (coding == DeviceCoding::Unicode ? " unicode" : "") + (only ? " only" : "");
          EXPECT_EQ(alone.status, EXIT_WRITTEN) << what;
          EXPECT_EQ(shared.status, alone.status) << what;
          EXPECT_EQ(shared.baseline, alone.baseline) << what;
          EXPECT_EQ(readFileBytes(dir.file("shared.fnt")), readFileBytes(dir.file("alone.fnt"))) << what;
        }
      }
    }
  }
  // The run takes the glyphs it is given when they were drawn as it draws: one drawn otherwise
  // lands in the file; at another size, or with the strikes passed over, they are not used.
  PredrawnGlyphs other;
  ColumnDrawer column({0x3042});
  other.drawShare(column, DrawnWith{0, 16, false}, 0, 1);
  ConversionEvents events;
  for (const auto& [size, ignoreStrikes, changed] : std::vector<std::tuple<std::int32_t, bool, bool>>{
           {16, false, true}, {17, false, false}, {16, true, false}}) {
    Settings settings;
    settings.size = size;
    settings.outline = ignoreStrikes;
    ASSERT_EQ(runConversion(settings, IPA_GOTHIC, dir.file("alone.fnt"), events).status, EXIT_WRITTEN);
    ASSERT_EQ(runConversion(settings, IPA_GOTHIC, dir.file("other.fnt"), events, &other).status, EXIT_WRITTEN);
    const std::string alone = readFileBytes(dir.file("alone.fnt"));
    const std::string withOther = readFileBytes(dir.file("other.fnt"));
    ASSERT_EQ(alone.size(), withOther.size());
    EXPECT_EQ(alone != withOther, changed) << size << " " << ignoreStrikes;
  }
}

}  // namespace
