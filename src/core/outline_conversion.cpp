// An outline font through the conversion core: a measuring pass for the baseline, then the file's
// glyphs placed by it.
#include "core/outline_conversion.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/mapped_chunks.h"
#include "codes/device_codes.h"
#include "codes/unicode_table.h"
#include "core/baseline.h"

namespace {

constexpr char32_t SINGLE_BYTE_END = 0x100;

// The code points the file holds where the font maps them, in code point order.
std::vector<char32_t> filePointsOf(const GlyphDrawer& drawer, const OutlineSettings& settings) {
  if (settings.coding == DeviceCoding::ShiftJis) return shiftJisCodePoints(settings.singleByte);
  if (!settings.singleByte) return drawer.codePoints();
  std::vector<char32_t> points(SINGLE_BYTE_END);
  for (char32_t c = 0; c < SINGLE_BYTE_END; ++c) points[c] = c;
  return points;
}

// Whether the file holds a code point, for one the font maps.
bool forFile(char32_t point, bool singleByteCandidate, const OutlineSettings& settings) {
  if (settings.coding == DeviceCoding::ShiftJis) return singleByteCandidate == settings.singleByte;
  return !settings.singleByte || point < SINGLE_BYTE_END;
}

bool inked(const DrawnGlyph& glyph, std::int32_t row) {
  const std::uint8_t* bits = glyph.bits.data() + static_cast<std::size_t>(row) * glyph.pitch;
  return std::any_of(bits, bits + glyph.pitch, [](std::uint8_t byte) { return byte != 0; });
}

// The bytes of bitmaps the caches of a conversion may still take, shared by the threads that
// draw: large sizes are drawn twice rather than held twice.
class CacheRoom {
 public:
  explicit CacheRoom(std::size_t bytes) : left_(bytes) {}
  // Takes `bytes` of the room when there is that much left.
  bool take(std::size_t bytes) {
    std::size_t left = left_.load(std::memory_order_relaxed);
    do {
      if (bytes > left) return false;
    } while (!left_.compare_exchange_weak(left, left - bytes, std::memory_order_relaxed));
    return true;
  }

 private:
  std::atomic<std::size_t> left_;
};

// Glyphs drawn while measuring, kept for the file while there is room, so that most fonts are
// drawn once: drawing (hinting above all) is most of the time an outline font takes. A thread
// keeps its own; they are put together once it is done. The file takes its glyphs in ascending
// code point order, and a chunk of bitmaps goes back to the system as soon as the file has passed
// the highest code point in it, so that a large size does not hold its glyphs twice, once here and
// once in the file's memory. A thread keeps them mostly in that order too (the double-byte
// candidates come before the single-byte ones, which a Unicode file holds too), so few chunks
// wait long.
class DrawnCache {
 public:
  // A kept glyph: its shape (without bits) and where its bits lie.
  struct Kept {
    DrawnGlyph shape;
    const std::uint8_t* bits;
    std::size_t store;
    std::size_t chunk;
  };

  explicit DrawnCache(CacheRoom& room) : room_(room), stores_(1) {}

  // Keeps a copy of the glyph when there is room for it.
  void keep(char32_t point, const DrawnGlyph& glyph) {
    if (!room_.take(glyph.bits.size())) return;
    Store& store = stores_.front();
    Kept kept{DrawnGlyph{glyph.width, glyph.rows, glyph.left, glyph.top, glyph.pitch, {}, glyph.fromStrike, glyph.outsized},
              nullptr, 0, 0};
    kept.bits = store.chunks.append(glyph.bits, kept.chunk);
    if (kept.chunk == store.lastPoints.size())
      store.lastPoints.push_back(point);
    else
      store.lastPoints[kept.chunk] = std::max(store.lastPoints[kept.chunk], point);
    glyphs_.emplace(point, std::move(kept));
  }
  void take(DrawnCache&& other) {
    const std::size_t first = stores_.size();
    for (Store& store : other.stores_) stores_.push_back(std::move(store));
    other.stores_.clear();
    for (auto& [point, kept] : other.glyphs_) kept.store += first;
    glyphs_.merge(other.glyphs_);
  }
  // The glyph kept for the code point, or null.
  const Kept* find(char32_t point) const {
    const auto found = glyphs_.find(point);
    if (found == glyphs_.end() || stores_[found->second.store].chunks.released(found->second.chunk)) return nullptr;
    return &found->second;
  }
  // The file has taken every glyph below `point`: chunks that hold none beyond go back.
  void passed(char32_t point) {
    for (Store& store : stores_)
      for (; store.released < store.lastPoints.size() && store.lastPoints[store.released] < point; ++store.released)
        store.chunks.release(store.released);
  }

 private:
  struct Store {
    MappedChunks chunks;
    std::vector<char32_t> lastPoints;  // each chunk's highest code point
    std::size_t released = 0;          // chunks before this one are given back
  };

  CacheRoom& room_;
  std::vector<Store> stores_;
  std::unordered_map<char32_t, Kept> glyphs_;
};

// The most bytes of drawn glyphs kept for the file.
constexpr std::size_t CACHE_BYTES = std::size_t{16} << 20;

// A code point to measure, and whether the file being written keeps its glyph.
struct Candidate {
  char32_t point;
  bool forFile;
};

// What one drawing thread measured: the ink of its glyphs, those it kept, and the first
// candidate it could not draw, with the reason.
struct Measured {
  explicit Measured(CacheRoom& room) : cache(room) {}
  std::vector<InkRows> inks;
  DrawnCache cache;
  std::size_t failedAt = SIZE_MAX;
  Status failure = Status::ok();
};

// Candidates a thread takes at a time: kanji and simpler glyphs come in runs, so that fixed
// halves would not take equally long; a few at a time, both threads finish within a few glyphs'
// time of each other.
constexpr std::size_t CANDIDATES_A_TURN = 16;

// Draws the candidates, a turn's worth at a time from `next`, until none are left, and notes
// where each one's ink lies; keeps those for the file. At the first glyph it cannot draw it stops,
// and hands out no more: the candidates before it have all been handed out, so that the first
// of all the threads' failures is the first candidate that cannot be drawn, however they shared.
void measureTurns(GlyphDrawer& drawer, std::span<const Candidate> candidates, std::atomic<std::size_t>& next,
                  Measured& measured) {
  DrawnGlyph glyph;
  for (;;) {
    const std::size_t begin = next.fetch_add(CANDIDATES_A_TURN, std::memory_order_relaxed);
    if (begin >= candidates.size()) return;
    const std::size_t end = std::min(candidates.size(), begin + CANDIDATES_A_TURN);
    for (std::size_t i = begin; i < end; ++i) {
      const Candidate& candidate = candidates[i];
      if (!drawer.hasGlyph(candidate.point)) continue;
      if (Status drawn = drawer.draw(candidate.point, glyph); !drawn.isOk()) {
        measured.failedAt = i;
        measured.failure = std::move(drawn);
        next.store(candidates.size(), std::memory_order_relaxed);
        return;
      }
      // An outsized glyph fits at no baseline; one without ink, at any.
      if (!glyph.outsized) {
        std::int32_t first = 0;
        while (first < glyph.rows && !inked(glyph, first)) ++first;
        if (first < glyph.rows) {
          std::int32_t last = glyph.rows - 1;
          while (!inked(glyph, last)) --last;
          // Row j's top edge is top - j rows above the baseline: it is row top - 1 - j above it.
          measured.inks.push_back(InkRows{glyph.top - 1 - first, glyph.top - 1 - last});
        }
      }
      if (candidate.forFile && !drawer.holdsDrawn(candidate.point)) measured.cache.keep(candidate.point, glyph);
    }
  }
}

// The baseline at which the most glyphs of both files fit the cell; the glyphs of the file's kind
// are kept in `cache`. Where there are two processors, a second drawer, opened on a thread of its
// own while the first draws, draws some of the glyphs: the result does not depend on which. The
// candidates are those of the Shift_JIS files in either coding, so that the coding never moves
// the glyphs in the cell: the same font at the same size stands on the same baseline in both.
// Whether the text (when one cuts the file) has the code point's character: a glyph it does not
// have is left out of the file, and keeping it drawn would only cost memory. A guess that erred
// would cost a second drawing, never a different file.
bool textHas(char32_t point, const OutlineSettings& settings, const std::vector<bool>* onlyCodes) {
  if (onlyCodes == nullptr) return true;
  const std::int32_t code =
      settings.coding == DeviceCoding::Unicode ? static_cast<std::int32_t>(point) : deviceCodeOf(point).code;
  return code >= 0 && static_cast<std::size_t>(code) < onlyCodes->size() && (*onlyCodes)[static_cast<std::size_t>(code)];
}

Status measureBaseline(GlyphDrawer& drawer, const OutlineSettings& settings, const std::vector<bool>* onlyCodes,
                       std::int32_t& baseline, CacheRoom& room, DrawnCache& cache) {
  // The double-byte file's candidates come first, the single-byte file's after them.
  const std::vector<char32_t> points = baselineCandidates();
  const std::size_t doubleBytes = UNICODE_TO_SHIFT_JIS_SIZE;
  std::vector<Candidate> candidates;
  candidates.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const bool singleByte = i >= doubleBytes;
    candidates.push_back({points[i], forFile(points[i], singleByte, settings) && textHas(points[i], settings, onlyCodes)});
  }
  std::atomic<std::size_t> next{0};
  Measured first(room), second(room);
  // What a thread throws (out of memory) is thrown again here once both are done, as the caller
  // expects of any drawing. A second drawer that cannot be opened draws nothing: the first draws
  // every glyph, as it does where no thread can be started (a limit on processes).
  std::exception_ptr firstThrown, secondThrown;
  const auto measureSecond = [&] {
    try {
      std::unique_ptr<GlyphDrawer> another;
      if (drawer.openAnother(another).isOk() && another) measureTurns(*another, candidates, next, second);
    } catch (...) {
      secondThrown = std::current_exception();
      next.store(candidates.size(), std::memory_order_relaxed);
    }
  };
  std::optional<std::thread> helper;
  if (std::thread::hardware_concurrency() >= 2) {
    try {
      helper.emplace(measureSecond);
    } catch (const std::system_error&) {
    }
  }
  try {
    measureTurns(drawer, candidates, next, first);
  } catch (...) {
    firstThrown = std::current_exception();
    next.store(candidates.size(), std::memory_order_relaxed);
  }
  if (helper) helper->join();
  if (firstThrown) std::rethrow_exception(firstThrown);
  if (secondThrown) std::rethrow_exception(secondThrown);
  if (first.failedAt != SIZE_MAX || second.failedAt != SIZE_MAX)
    return std::move(first.failedAt < second.failedAt ? first.failure : second.failure);
  first.inks.insert(first.inks.end(), second.inks.begin(), second.inks.end());
  cache.take(std::move(first.cache));
  cache.take(std::move(second.cache));
  baseline = chooseBaseline(first.inks, settings.size, drawer.ascentPixels());
  return Status::ok();
}

// The cell of an outline font drawn with `baseline` rows above the baseline: placed as a bitmap
// font's glyphs are, it reaches baseline - height below the baseline.
FontBox outlineCell(std::int32_t width, std::int32_t height, std::int32_t baseline) {
  return FontBox{width, height, 0, baseline - height};
}

}  // namespace

std::int32_t outlineBaselineOf(const ConvertedFont& font) { return font.cell.yOffset + font.cell.height; }

Status convertOutlineFont(GlyphDrawer& drawer, const OutlineSettings& settings, Conversion& conversion) {
  std::int32_t baseline = 0;
  CacheRoom room(CACHE_BYTES);
  DrawnCache cache(room);
  if (settings.baseline)
    baseline = *settings.baseline;
  else if (Status measured = measureBaseline(drawer, settings, conversion.onlyCodes(), baseline, room, cache); !measured.isOk())
    return measured;
  const std::int32_t width = settings.width.value_or(settings.singleByte ? (settings.size + 1) / 2 : settings.size);
  conversion.takeCell(outlineCell(width, settings.size, baseline));

  std::int64_t drawnFromOutlines = 0;
  std::int64_t lacking = 0;
  std::int32_t firstLacking = 0;
  DrawnGlyph drawnHere;
  const bool shiftJisSingleByte = settings.singleByte && settings.coding == DeviceCoding::ShiftJis;
  for (const char32_t point : filePointsOf(drawer, settings)) {
    cache.passed(point);
    if (!drawer.hasGlyph(point)) continue;
    // The single-byte file's points are ASCII and half-width katakana: each has its byte.
    const std::int32_t value = shiftJisSingleByte ? deviceCodeOf(point).code : static_cast<std::int32_t>(point);
    // Nothing to draw it from: the file goes without it, as without a glyph the font does not map.
    if (drawer.strikeLacks(point)) {
      if (lacking++ == 0) firstLacking = value;
      continue;
    }
    const GlyphPlace place = conversion.beginGlyph(value);
    if (place.action == GlyphPlace::Action::Stop) break;
    if (place.action == GlyphPlace::Action::LeaveOut) continue;
    const DrawnGlyph* shape = &drawnHere;
    const std::uint8_t* bits = nullptr;
    if (const DrawnCache::Kept* kept = cache.find(point)) {
      shape = &kept->shape;
      bits = kept->bits;
    } else {
      if (Status drawn = drawer.draw(point, drawnHere); !drawn.isOk()) return drawn;
      bits = drawnHere.bits.data();
    }
    const DrawnGlyph& glyph = *shape;
    if (drawer.strikeSize() && !glyph.fromStrike) ++drawnFromOutlines;
    if (conversion.takeGlyphBox(GlyphBox{glyph.width, glyph.rows, glyph.left, glyph.top - glyph.rows})) {
      if (glyph.outsized) conversion.inkBeyondTheBox();
      for (std::int32_t row = 0; row < glyph.rows; ++row)
        conversion.takeGlyphRow(row, {bits + static_cast<std::size_t>(row) * glyph.pitch, glyph.pitch});
    }
    conversion.endGlyph();
  }
  conversion.endFont(FontEnd{});
  conversion.takeDrawingFacts(drawer.strikeSize(), drawnFromOutlines, lacking, firstLacking);
  return Status::ok();
}
