// An outline font through the core, from a drawer written here: which code points each file
// holds, the glyphs a strike lacks, the baseline and the placing.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "base/hex.h"
#include "core/outline_conversion.h"
#include "test_support.h"

namespace {

// Where both drawing threads must draw: the first drawer waits at its first glyph until the
// second has drawn one (at most a few seconds), so that the second thread takes some of the
// glyphs, however the threads are scheduled.
struct Meeting {
  std::mutex mutex;
  std::condition_variable drawn;
  bool secondDrew = false;
};

// Draws every glyph as a 2x2 square one column right of the origin, its top `top` rows above
// the baseline (or the top `tops` gives it), and fails on the code points of `failing`. U+4E00 is
// missing from its strike. It has no second drawer, or one that draws the same, or one that runs
// out of memory drawing.
class SquareDrawer final : public GlyphDrawer {
 public:
  enum class Second { None, Same, OutOfMemory };
  explicit SquareDrawer(std::set<char32_t> points, std::int32_t top = 2, Second second = Second::None)
      : points_(std::move(points)), top_(top), second_(second) {}
  bool hasGlyph(char32_t point) const override { return points_.count(point) == 1; }
  bool strikeLacks(char32_t) const override { return false; }
  std::vector<char32_t> codePoints() const override { return {points_.begin(), points_.end()}; }
  Status draw(char32_t point, DrawnGlyph& glyph) override {
    if (meeting) {
      std::unique_lock lock(meeting->mutex);
      if (isSecond_) {
        meeting->secondDrew = true;
        meeting->drawn.notify_all();
      } else if (!waited_) {
        meeting->drawn.wait_for(lock, std::chrono::seconds(10), [this] { return meeting->secondDrew; });
        waited_ = true;
      }
    }
    if (outOfMemory_) throw std::bad_alloc();
    if (failing.count(point) == 1) return Status::error("cannot draw " + codePointName(point));
    const auto top = tops.find(point);
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(rows), 0);
    bits[0] = bits[1] = 0xC0;
    glyph = DrawnGlyph{2, rows, 1, top == tops.end() ? top_ : top->second, 1, std::move(bits), point != 0x4E00};
    ++draws;
    if (allDraws) ++*allDraws;
    return Status::ok();
  }
  double ascentPixels() const override { return 6.0; }
  std::optional<std::int32_t> strikeSize() const override { return 8; }
  Status openAnother(std::unique_ptr<GlyphDrawer>& other) const override {
    if (second_ == Second::None) return Status::error("one drawer only");
    auto drawer = std::make_unique<SquareDrawer>(points_, top_);
    drawer->tops = tops;
    drawer->rows = rows;
    drawer->failing = failing;
    drawer->meeting = meeting;
    drawer->allDraws = allDraws;
    drawer->isSecond_ = true;
    drawer->outOfMemory_ = second_ == Second::OutOfMemory;
    other = std::move(drawer);
    return Status::ok();
  }
  std::map<char32_t, std::int32_t> tops;
  std::int32_t rows = 2;  // the rows below the square's two are blank
  std::set<char32_t> failing;
  std::shared_ptr<Meeting> meeting;
  int draws = 0;
  std::shared_ptr<std::atomic<int>> allDraws;  // this drawer's and its second's, when given

 private:
  std::set<char32_t> points_;
  std::int32_t top_;
  Second second_;
  bool isSecond_ = false;
  bool waited_ = false;
  bool outOfMemory_ = false;
};

struct Converted {
  ConvertedFont font;
  std::string out;
};

Converted convertWith(SquareDrawer& drawer, OutlineSettings settings, const std::vector<bool>* onlyCodes = nullptr) {
  ConversionOptions options;
  options.onlyCodes = onlyCodes;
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

// Glyphs kept from the measuring lie in chunks of memory that go back to the system as the file
// passes them: every one is still drawn once, and lands as it does when drawn for the file.
TEST(OutlineConversion, GlyphsKeptOverManyChunksAreDrawnOnceAndPlacedAsWhenDrawnForTheFile) {
  std::set<char32_t> points;
  for (char32_t point = 0x3041; point <= 0x3093; ++point) points.insert(point);  // 83 hiragana
  SquareDrawer kept(points);
  kept.rows = 40000;  // 40 KB a glyph: the 83 fill several chunks of 1 MiB
  const Converted measured = convertWith(kept, OutlineSettings{8, std::nullopt, std::nullopt, false});
  EXPECT_EQ(kept.draws, 83);
  SquareDrawer drawn(points);
  drawn.rows = 40000;
  const std::int32_t baseline = outlineBaselineOf(measured.font);
  const Converted direct = convertWith(drawn, OutlineSettings{8, std::nullopt, baseline, false});
  ASSERT_EQ(measured.font.glyphs.size(), 83u);
  ASSERT_EQ(direct.font.glyphs.size(), 83u);
  for (std::size_t i = 0; i < 83; ++i)
    EXPECT_EQ(bytesOf(measured.font.glyphs.bitmap(i)), bytesOf(direct.font.glyphs.bitmap(i))) << i;
  // Two threads sharing the glyphs keep them apart and give the same file, each glyph still drawn
  // once by one of them.
  SquareDrawer shared(points, 2, SquareDrawer::Second::Same);
  shared.rows = 40000;
  shared.meeting = std::make_shared<Meeting>();
  shared.allDraws = std::make_shared<std::atomic<int>>(0);
  const Converted both = convertWith(shared, OutlineSettings{8, std::nullopt, std::nullopt, false});
  EXPECT_EQ(shared.allDraws->load(), 83);
  ASSERT_EQ(both.font.glyphs.size(), 83u);
  for (std::size_t i = 0; i < 83; ++i) EXPECT_EQ(bytesOf(both.font.glyphs.bitmap(i)), bytesOf(direct.font.glyphs.bitmap(i))) << i;
}

// With a text, only its glyphs are kept from the measuring (the others would leave the file):
// none is drawn twice, in either coding.
TEST(OutlineConversion, TheTextsGlyphsAreKeptFromTheMeasuringAndDrawnOnce) {
  std::vector<bool> onlyShiftJis(std::size_t{1} << 16), onlyUnicode(std::size_t{1} << 16);
  onlyShiftJis[0x82A0] = true;  // あ
  onlyUnicode[0x3042] = true;
  SquareDrawer drawer({0x3042, 0x3044, 0x4E00});
  const Converted shiftJis = convertWith(drawer, OutlineSettings{8, std::nullopt, std::nullopt, false}, &onlyShiftJis);
  EXPECT_EQ(std::vector<std::int32_t>(shiftJis.font.glyphs.codes().begin(), shiftJis.font.glyphs.codes().end()),
            std::vector<std::int32_t>{0x82A0});
  EXPECT_EQ(drawer.draws, 3);
  OutlineSettings unicode{8, std::nullopt, std::nullopt, false};
  unicode.coding = DeviceCoding::Unicode;
  const Converted coded = convertWith(drawer, unicode, &onlyUnicode);
  EXPECT_EQ(std::vector<std::int32_t>(coded.font.glyphs.codes().begin(), coded.font.glyphs.codes().end()),
            std::vector<std::int32_t>{0x3042});
  EXPECT_EQ(drawer.draws, 6);
}

// The glyphs kept may fill the 16 MiB of room to the byte: sixteen glyphs of 1 MiB are all kept,
// and drawn once; a seventeenth finds no room and is drawn again for the file.
TEST(OutlineConversion, GlyphsAreKeptUntilTheirRoomIsFull) {
  for (const char32_t last : {char32_t{0x3050}, char32_t{0x3051}}) {
    std::set<char32_t> points;
    for (char32_t point = 0x3041; point <= last; ++point) points.insert(point);
    SquareDrawer drawer(points);
    drawer.rows = 1 << 20;
    convertWith(drawer, OutlineSettings{8, std::nullopt, std::nullopt, false});
    EXPECT_EQ(drawer.draws, last == 0x3050 ? 16 : 18) << points.size() << " glyphs";
  }
}

// A glyph kept from the measuring is there when the file reaches it, in either coding and either
// kind of file, though the measuring does not meet the glyphs in code point order: the two-byte
// candidates come before the single-byte ones, and U+00A7 and U+FFE5 (two-byte codes) stand
// before and after ASCII and half-width katakana. Each of the five glyphs is drawn once.
TEST(OutlineConversion, EveryKeptGlyphIsDrawnOnceWhateverTheOrderItWasMeasuredIn) {
  for (const DeviceCoding coding : {DeviceCoding::ShiftJis, DeviceCoding::Unicode})
    for (const bool singleByte : {false, true}) {
      SquareDrawer drawer({0x41, 0xA7, 0x3042, 0xFF71, 0xFFE5});
      OutlineSettings settings{8, std::nullopt, std::nullopt, singleByte};
      settings.coding = coding;
      convertWith(drawer, settings);
      EXPECT_EQ(drawer.draws, 5) << (coding == DeviceCoding::Unicode ? "Unicode" : "Shift_JIS")
                                 << (singleByte ? ", single-byte" : "");
    }
}

// The single-byte file's cell is half the size wide, an odd size rounded up: 15 gives 8x15.
TEST(OutlineConversion, TheSingleByteCellIsHalfTheSizeRoundedUp) {
  SquareDrawer drawer({0x41});
  for (const auto& [size, width] : {std::pair{15, 8}, std::pair{16, 8}, std::pair{1, 1}}) {
    const Converted half = convertWith(drawer, OutlineSettings{size, std::nullopt, std::nullopt, true});
    EXPECT_EQ(half.font.cell.width, width) << size;
    EXPECT_EQ(half.font.cell.height, size);
  }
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

// Hiragana U+3041..U+3050, consecutive candidates: each drawer draws some of them.
std::set<char32_t> hiragana() {
  std::set<char32_t> points;
  for (char32_t c = 0x3041; c <= 0x3050; ++c) points.insert(c);
  return points;
}

// Out of memory on the second drawing thread reaches the caller, as on the first, which says
// "out of memory"; it does not end the program. あ and 一 are far apart among the candidates:
// while the first thread waits at one, the second reaches the other.
TEST(OutlineConversion, OutOfMemoryOnTheSecondDrawingThreadReachesTheCaller) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: glyphs are drawn on one thread";
  SquareDrawer drawer({0x3042, 0x4E00}, 2, SquareDrawer::Second::OutOfMemory);
  drawer.meeting = std::make_shared<Meeting>();
  EXPECT_THROW(convertWith(drawer, OutlineSettings{8, std::nullopt, std::nullopt, false}), std::bad_alloc);
}

// However the two threads share the glyphs, the font fails with the first candidate, in code
// point order, that cannot be drawn: here the second thread fails at 一 before the first, waiting
// for it, reaches あ.
TEST(OutlineConversion, TheFirstGlyphThatCannotBeDrawnIsNamedWhicheverThreadDrewIt) {
  for (const auto second : {SquareDrawer::Second::None, SquareDrawer::Second::Same}) {
    SquareDrawer drawer({0x3042, 0x3044, 0x4E00, 0x4E01}, 2, second);
    drawer.failing = {0x3044, 0x4E00};
    if (second == SquareDrawer::Second::Same) drawer.meeting = std::make_shared<Meeting>();
    StringSink out;
    Conversion conversion(ConversionOptions{}, out);
    const Status status = convertOutlineFont(drawer, OutlineSettings{8, std::nullopt, std::nullopt, false}, conversion);
    EXPECT_FALSE(status.isOk());
    EXPECT_EQ(status.message(), "cannot draw U+3044");
  }
}

// Where no second thread can be started (a limit on the user's processes), every glyph is drawn
// on the first, with the same result; where it can, and both threads draw, the same again. The
// limit binds a user who is not root: the conversion runs in a child process of such a user. Of
// three glyphs that fit 0..6, 8 and 7..8, no one or two give the baseline of all three (8 for
// all, 6 or 7 for fewer): あ, ぃ and い, and あ, 一 and 字, far enough apart among the candidates
// for both threads to draw.
TEST(OutlineConversion, NoSecondThreadDrawsOnOneWithTheSameResult) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: glyphs are drawn on one thread";
  const auto converted = [](SquareDrawer& drawer) {
    const Converted full = convertWith(drawer, OutlineSettings{8, std::nullopt, std::nullopt, false});
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < full.font.glyphs.size(); ++i) {
      const auto bitmap = full.font.glyphs.bitmap(i);
      bytes.insert(bytes.end(), bitmap.begin(), bitmap.end());
    }
    bytes.push_back(static_cast<std::uint8_t>(outlineBaselineOf(full.font)));
    return bytes;
  };
  SquareDrawer alone(hiragana(), 3);
  const std::vector<std::uint8_t> expected = converted(alone);
  ASSERT_EQ(expected.size(), 16u * 8u + 1u);
  const std::map<char32_t, std::int32_t> tops{{0x3042, 0}, {0x3043, 7}, {0x3044, 8}};
  SquareDrawer threeAlone({0x3042, 0x3043, 0x3044});
  threeAlone.tops = tops;
  const std::vector<std::uint8_t> expectedThree = converted(threeAlone);
  ASSERT_EQ(expectedThree.back(), 8);
  const std::map<char32_t, std::int32_t> apartTops{{0x3042, 0}, {0x4E00, 7}, {0x5B57, 8}};
  SquareDrawer apartAlone({0x3042, 0x4E00, 0x5B57});
  apartAlone.tops = apartTops;
  const std::vector<std::uint8_t> expectedApart = converted(apartAlone);
  ASSERT_EQ(expectedApart.back(), 8);
  SquareDrawer bothDraw({0x3042, 0x4E00, 0x5B57}, 2, SquareDrawer::Second::Same);
  bothDraw.tops = apartTops;
  bothDraw.meeting = std::make_shared<Meeting>();
  EXPECT_EQ(converted(bothDraw), expectedApart);
  EXPECT_TRUE(bothDraw.meeting->secondDrew);
  const pid_t child = fork();
  if (child == 0) {
    // A user of no other process, allowed one: itself.
    const rlimit one{1, 1};
    if (setrlimit(RLIMIT_NPROC, &one) != 0 || (geteuid() == 0 && setuid(54321) != 0)) _exit(3);
    try {
      std::thread([] {}).join();
      _exit(4);  // the limit does not bind here
    } catch (const std::system_error&) {
    }
    try {
      SquareDrawer drawer(hiragana(), 3, SquareDrawer::Second::Same);
      SquareDrawer three({0x3042, 0x3043, 0x3044}, 2, SquareDrawer::Second::Same);
      three.tops = tops;
      _exit(converted(drawer) == expected && converted(three) == expectedThree ? 0 : 1);
    } catch (...) {
      _exit(2);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == 4) GTEST_SKIP() << "a thread starts despite the limit on processes";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
