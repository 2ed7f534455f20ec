// Shares of an outline font's glyphs drawn ahead, and how they travel between instances.
#include "core/predrawn_glyphs.h"

#include <algorithm>

#include "core/baseline.h"

namespace {

// Code points a share takes at a time: kanji and simpler glyphs come in runs, and turns of a few
// spread both over every share.
constexpr std::size_t SHARE_TURN = 16;

// The bytes begin with these, so that bytes from anything else are refused.
constexpr std::uint32_t SHARE_MAGIC = 0x6b736832;  // "ksh2"

// Glyph flags.
constexpr std::uint32_t FROM_STRIKE = 1;
constexpr std::uint32_t OUTSIZED = 2;

// Writes the word low byte first, the order Reader::word reads back: 0x01020304 goes out as 04 03
// 02 01.
void putWord(std::vector<std::uint8_t>& out, std::uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(word >> shift));
}

// Reads little-endian words and runs of bytes; once past the end, every read fails.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool word(std::uint32_t& word) {
    // at_ never passes the end, so this difference cannot wrap, and a read of fewer than four
    // remaining bytes fails without moving.
    if (bytes_.size() - at_ < 4) return false;
    word = 0;
    // Starts from the fourth byte and shifts it up, so the byte at at_ ends in the low eight bits.
    for (int i = 3; i >= 0; --i) word = (word << 8) | bytes_[at_ + static_cast<std::size_t>(i)];
    at_ += 4;
    return true;
  }
  bool signedWord(std::int32_t& word) {
    std::uint32_t bits = 0;
    if (!this->word(bits)) return false;
    // Takes the bits as they are: 0xFFFFFFFF reads as -1, which is how encode() wrote a negative
    // left or top.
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

// Charges the bitmap's bytes both to the caller's `room` (a share's part, or a pass of take) and
// to room_, the whole budget. A code point already kept keeps its first glyph and counts as kept,
// with nothing charged. False only when either budget is too small.
bool PredrawnGlyphs::keep(char32_t point, DrawnGlyph&& glyph, std::size_t& room) {
  const std::size_t bytes = glyph.bits.size();
  if (bytes > room || bytes > room_) return false;
  if (!glyphs_.try_emplace(point, std::move(glyph)).second) return true;
  room -= bytes;
  room_ -= bytes;
  return true;
}

void PredrawnGlyphs::drawShare(GlyphDrawer& drawer, DrawnWith drawnWith, std::uint32_t part, std::uint32_t parts,
                               bool everyCodePoint) {
  // parts == 0 is refused here, before the division below. A drawing method other than that of the
  // glyphs already kept draws nothing, so glyphs of two sizes or faces never mix.
  if (parts == 0 || part >= parts || (drawnWith_ && *drawnWith_ != drawnWith)) return;
  drawnWith_ = drawnWith;
  // The baseline candidates come first, in their own order. The sorted copy only tests which of
  // the font's code points they already hold, so none is drawn twice.
  std::vector<char32_t> points = baselineCandidates();
  if (everyCodePoint) {
    std::vector<char32_t> candidates = points;
    std::sort(candidates.begin(), candidates.end());
    for (const char32_t point : drawer.codePoints())
      if (!std::binary_search(candidates.begin(), candidates.end(), point)) points.push_back(point);
  }
  // With the default 16 MiB and 4 parts, each share may keep at most 4 MiB.
  std::size_t room = room_ / parts;
  // Each turn covers SHARE_TURN indices. With parts 3 and part 1, begin runs 16, 64, 112, taking
  // indices 16..31, 64..79 and so on, the turns t with t % 3 == 1.
  for (std::size_t begin = static_cast<std::size_t>(part) * SHARE_TURN; begin < points.size();
       begin += static_cast<std::size_t>(parts) * SHARE_TURN) {
    const std::size_t end = std::min(points.size(), begin + SHARE_TURN);
    for (std::size_t i = begin; i < end; ++i) {
      const char32_t point = points[i];
      // A code point without a glyph is passed over and does not end the share.
      if (!drawer.hasGlyph(point)) continue;
      DrawnGlyph glyph;
      // Ends the whole share, not just this turn: the glyph that failed, and all after it, are
      // left to the converting instance.
      if (!drawer.draw(point, glyph).isOk() || !keep(point, std::move(glyph), room)) return;
    }
  }
}

// Layout, all words little-endian: magic, face, size, ignoreStrikes, count, then for each glyph
// its point, width, rows, left, top, pitch and flags, followed by its bits. The bits carry no
// length of their own: take() reads rows × pitch bytes. Glyphs follow the map's iteration order.
std::vector<std::uint8_t> PredrawnGlyphs::encode() const {
  std::vector<std::uint8_t> out;
  putWord(out, SHARE_MAGIC);
  // With no glyph kept, zeros are written. take() accepts any method when count is 0.
  const DrawnWith with = drawnWith_.value_or(DrawnWith{});
  putWord(out, static_cast<std::uint32_t>(with.face));
  putWord(out, static_cast<std::uint32_t>(with.size));
  putWord(out, with.ignoreStrikes ? 1 : 0);
  putWord(out, static_cast<std::uint32_t>(glyphs_.size()));
  for (const auto& [point, glyph] : glyphs_) {
    putWord(out, static_cast<std::uint32_t>(point));
    for (const std::int32_t value : {glyph.width, glyph.rows, glyph.left, glyph.top})
      putWord(out, static_cast<std::uint32_t>(value));
    putWord(out, static_cast<std::uint32_t>(glyph.pitch));
    putWord(out, (glyph.fromStrike ? FROM_STRIKE : 0) | (glyph.outsized ? OUTSIZED : 0));
    out.insert(out.end(), glyph.bits.begin(), glyph.bits.end());
  }
  return out;
}

Status PredrawnGlyphs::take(std::span<const std::uint8_t> bytes) {
  // Read twice: checked whole first, so that bytes cut short or changed anywhere take nothing;
  // then kept, straight from the bytes.
  const auto read = [&](bool keeping) {
    // Each pass reads from the start with a fresh reader, so both passes see the same bytes in the
    // same order.
    Reader reader(bytes);
    std::uint32_t magic = 0;
    std::uint32_t face = 0;
    std::uint32_t size = 0;
    std::uint32_t ignoreStrikes = 0;
    std::uint32_t count = 0;
    if (!reader.word(magic) || magic != SHARE_MAGIC || !reader.word(face) || !reader.word(size) ||
        !reader.word(ignoreStrikes) || ignoreStrikes > 1 || !reader.word(count))
      return false;
    const DrawnWith with{static_cast<std::int32_t>(face), static_cast<std::int32_t>(size), ignoreStrikes == 1};
    // Glyphs must have been drawn the way the kept ones were. An empty set of bytes matches any
    // and sets nothing.
    if (count > 0 && drawnWith_ && *drawnWith_ != with) return false;
    if (keeping && count > 0) drawnWith_ = with;
    // Each pass starts from the whole remaining budget, so the checking pass charges nothing. In
    // the keeping pass, keep() also lowers room_.
    std::size_t room = room_;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint32_t point = 0;
      DrawnGlyph glyph;
      std::uint32_t pitch = 0;
      std::uint32_t flags = 0;
      std::span<const std::uint8_t> bits;
      if (!reader.word(point) || !reader.signedWord(glyph.width) || !reader.signedWord(glyph.rows) ||
          !reader.signedWord(glyph.left) || !reader.signedWord(glyph.top) || !reader.word(pitch) ||
          !reader.word(flags) || (flags & ~(FROM_STRIKE | OUTSIZED)) != 0)
        return false;
      // The conversion reads `rows` rows of `pitch` bytes, `width` bits of each.
      const std::uint64_t bitsSize = static_cast<std::uint64_t>(glyph.rows < 0 ? 0 : glyph.rows) * pitch;
      // pitch must cover the width: a width of 12 needs a pitch of at least 2. Comparing the
      // 64-bit product against the input's size first keeps the cast to size_t from cutting the
      // value short where size_t is narrower.
      if (glyph.width < 0 || glyph.rows < 0 || pitch < (static_cast<std::uint64_t>(glyph.width) + 7) / 8 ||
          bitsSize > bytes.size() || !reader.run(static_cast<std::size_t>(bitsSize), bits))
        return false;
      // The first pass stops here for each glyph: it only checks the bytes.
      if (!keeping) continue;
      glyph.pitch = pitch;
      glyph.fromStrike = (flags & FROM_STRIKE) != 0;
      glyph.outsized = (flags & OUTSIZED) != 0;
      glyph.bits.assign(bits.begin(), bits.end());
      // The result is ignored. A glyph past the budget, or one already kept, is dropped, and the
      // conversion draws it itself.
      keep(static_cast<char32_t>(point), std::move(glyph), room);
    }
    // Bytes left over after the last glyph fail the check too.
    return reader.atEnd();
  };
  if (!read(false)) return Status::error("the glyphs drawn ahead are not as they were given");
  // The bytes already passed the same reading, so this pass's result is not needed.
  read(true);
  return Status::ok();
}

const DrawnGlyph* PredrawnGlyphs::find(char32_t point) const {
  const auto found = glyphs_.find(point);
  return found == glyphs_.end() ? nullptr : &found->second;
}

// A kept glyph is copied out. Any other code point is drawn by the font's drawer as it would be
// alone.
Status PredrawnDrawer::draw(char32_t codePoint, DrawnGlyph& glyph) {
  const DrawnGlyph* kept = glyphs_.find(codePoint);
  if (kept == nullptr) return drawer_.draw(codePoint, glyph);
  glyph = *kept;
  return Status::ok();
}

// The new drawer owns the font drawer it opened and shares the same kept glyphs, which must
// outlive both.
Status PredrawnDrawer::openAnother(std::unique_ptr<GlyphDrawer>& other) const {
  std::unique_ptr<GlyphDrawer> another;
  if (Status opened = drawer_.openAnother(another); !opened.isOk()) return opened;
  other = std::make_unique<PredrawnDrawer>(std::move(another), glyphs_);
  return Status::ok();
}
