// Shares of an outline font's glyphs drawn ahead, and how they travel between instances.
#include "core/predrawn_glyphs.h"

#include <algorithm>
#include <cstring>

#include "core/outline_conversion.h"

namespace {

// Code points a share takes at a time: kanji and simpler glyphs come in runs, and turns of a few
// spread both over every share.
constexpr std::size_t SHARE_TURN = 16;

// The bytes begin with these, so that bytes from anything else are refused.
constexpr std::uint32_t SHARE_MAGIC = 0x6b736831;  // "ksh1"

// Glyph flags.
constexpr std::uint8_t FROM_STRIKE = 1;
constexpr std::uint8_t OUTSIZED = 2;

void putWord(std::vector<std::uint8_t>& out, std::uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(word >> shift));
}

// Reads little-endian words and runs of bytes; once past the end, every read fails.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool word(std::uint32_t& word) {
    if (bytes_.size() - at_ < 4) return false;
    word = 0;
    for (int i = 3; i >= 0; --i) word = (word << 8) | bytes_[at_ + static_cast<std::size_t>(i)];
    at_ += 4;
    return true;
  }
  bool signedWord(std::int32_t& word) {
    std::uint32_t bits = 0;
    if (!this->word(bits)) return false;
    word = static_cast<std::int32_t>(bits);
    return true;
  }
  bool run(std::size_t size, std::span<const std::uint8_t>& run) {
    if (bytes_.size() - at_ < size) return false;
    run = bytes_.subspan(at_, size);
    at_ += size;
    return true;
  }
  bool atEnd() const { return at_ == bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

}  // namespace

void PredrawnGlyphs::keep(char32_t point, Entry entry) {
  const std::size_t bytes = entry.glyph.bits.size();
  if (bytes > room_) return;
  room_ -= bytes;
  entries_.insert_or_assign(point, std::move(entry));
}

void PredrawnGlyphs::drawShare(GlyphDrawer& drawer, std::uint32_t part, std::uint32_t parts, bool everyCodePoint) {
  std::vector<char32_t> points = baselineCandidates();
  if (everyCodePoint) {
    std::vector<char32_t> candidates = points;
    std::sort(candidates.begin(), candidates.end());
    for (const char32_t point : drawer.codePoints())
      if (!std::binary_search(candidates.begin(), candidates.end(), point)) points.push_back(point);
  }
  for (std::size_t begin = static_cast<std::size_t>(part) * SHARE_TURN; parts > 0 && begin < points.size();
       begin += static_cast<std::size_t>(parts) * SHARE_TURN) {
    const std::size_t end = std::min(points.size(), begin + SHARE_TURN);
    for (std::size_t i = begin; i < end; ++i) {
      const char32_t point = points[i];
      if (!drawer.hasGlyph(point)) continue;
      Entry entry;
      if (Status drawn = drawer.draw(point, entry.glyph); !drawn.isOk()) {
        entries_.insert_or_assign(point, Entry{DrawnGlyph{}, drawn.message()});
        return;
      }
      keep(point, std::move(entry));
    }
  }
}

std::vector<std::uint8_t> PredrawnGlyphs::encode() const {
  std::vector<std::uint8_t> out;
  putWord(out, SHARE_MAGIC);
  putWord(out, static_cast<std::uint32_t>(entries_.size()));
  for (const auto& [point, entry] : entries_) {
    putWord(out, static_cast<std::uint32_t>(point));
    if (entry.failure) {
      putWord(out, 1);
      putWord(out, static_cast<std::uint32_t>(entry.failure->size()));
      out.insert(out.end(), entry.failure->begin(), entry.failure->end());
      continue;
    }
    const DrawnGlyph& glyph = entry.glyph;
    putWord(out, 0);
    for (const std::int32_t value : {glyph.width, glyph.rows, glyph.left, glyph.top})
      putWord(out, static_cast<std::uint32_t>(value));
    putWord(out, static_cast<std::uint32_t>(glyph.pitch));
    putWord(out, (glyph.fromStrike ? FROM_STRIKE : 0) | (glyph.outsized ? OUTSIZED : 0));
    putWord(out, static_cast<std::uint32_t>(glyph.bits.size()));
    out.insert(out.end(), glyph.bits.begin(), glyph.bits.end());
  }
  return out;
}

Status PredrawnGlyphs::take(std::span<const std::uint8_t> bytes) {
  const Status malformed = Status::error("the glyphs drawn ahead are not as they were given");
  Reader reader(bytes);
  std::uint32_t magic = 0;
  std::uint32_t count = 0;
  if (!reader.word(magic) || magic != SHARE_MAGIC || !reader.word(count)) return malformed;
  std::vector<std::pair<char32_t, Entry>> taken;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t point = 0;
    std::uint32_t failed = 0;
    if (!reader.word(point) || !reader.word(failed) || failed > 1) return malformed;
    Entry entry;
    std::span<const std::uint8_t> run;
    if (failed == 1) {
      std::uint32_t size = 0;
      if (!reader.word(size) || !reader.run(size, run)) return malformed;
      entry.failure.emplace(run.begin(), run.end());
    } else {
      DrawnGlyph& glyph = entry.glyph;
      std::uint32_t pitch = 0;
      std::uint32_t flags = 0;
      std::uint32_t size = 0;
      if (!reader.signedWord(glyph.width) || !reader.signedWord(glyph.rows) || !reader.signedWord(glyph.left) ||
          !reader.signedWord(glyph.top) || !reader.word(pitch) || !reader.word(flags) || !reader.word(size) ||
          !reader.run(size, run))
        return malformed;
      // The conversion reads `rows` rows of `pitch` bytes.
      if (glyph.width < 0 || glyph.rows < 0 || static_cast<std::uint64_t>(glyph.rows) * pitch != size ||
          (flags & ~std::uint32_t{FROM_STRIKE | OUTSIZED}) != 0)
        return malformed;
      glyph.pitch = pitch;
      glyph.fromStrike = (flags & FROM_STRIKE) != 0;
      glyph.outsized = (flags & OUTSIZED) != 0;
      glyph.bits.assign(run.begin(), run.end());
    }
    taken.emplace_back(static_cast<char32_t>(point), std::move(entry));
  }
  if (!reader.atEnd()) return malformed;
  for (auto& [point, entry] : taken) {
    if (entry.failure)
      entries_.insert_or_assign(point, std::move(entry));
    else
      keep(point, std::move(entry));
  }
  return Status::ok();
}

const PredrawnGlyphs::Entry* PredrawnGlyphs::find(char32_t point) const {
  const auto found = entries_.find(point);
  return found == entries_.end() ? nullptr : &found->second;
}

Status PredrawnDrawer::draw(char32_t codePoint, DrawnGlyph& glyph) {
  const PredrawnGlyphs::Entry* entry = glyphs_.find(codePoint);
  if (entry == nullptr) return drawer_.draw(codePoint, glyph);
  if (entry->failure) return Status::error(*entry->failure);
  const DrawnGlyph& kept = entry->glyph;
  glyph.width = kept.width;
  glyph.rows = kept.rows;
  glyph.left = kept.left;
  glyph.top = kept.top;
  glyph.pitch = kept.pitch;
  glyph.bits.assign(kept.bits.begin(), kept.bits.end());
  glyph.fromStrike = kept.fromStrike;
  glyph.outsized = kept.outsized;
  return Status::ok();
}

Status PredrawnDrawer::openAnother(std::unique_ptr<GlyphDrawer>& other) const {
  std::unique_ptr<GlyphDrawer> another;
  if (Status opened = drawer_.openAnother(another); !opened.isOk()) return opened;
  other = std::make_unique<PredrawnDrawer>(std::move(another), glyphs_);
  return Status::ok();
}
