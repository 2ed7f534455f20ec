// The glyph list's storage: bitmaps in large anonymous mappings.
#include "font/glyph_list.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Each storage block is a multiple of the 2 MiB huge page, so that the system can back it with
// huge pages; a block is mapped only when the glyphs before it have filled the one before.
// WebAssembly has no pages to map: emscripten's mmap allocates and zeroes the whole block at once,
// so there blocks are small, and a small font pays for little more than its glyphs.
#ifdef __EMSCRIPTEN__
constexpr std::size_t HUGE_PAGE = std::size_t{64} << 10;
constexpr std::size_t STORAGE_BLOCK = 16 * HUGE_PAGE;
#else
constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
constexpr std::size_t STORAGE_BLOCK = 8 * HUGE_PAGE;
#endif

}  // namespace

GlyphList::GlyphList(std::size_t glyphSize)
    : glyphSize_(glyphSize), glyphsPerBlock_(std::max<std::size_t>(1, STORAGE_BLOCK / std::max<std::size_t>(1, glyphSize))) {}

void GlyphList::BlockRelease::operator()(MappedBlock* block) const {
  ::munmap(block->bytes, block->length);
  delete block;
}

void GlyphList::stopStoring() {
  storing_ = false;
  blocks_.clear();
  blocks_.shrink_to_fit();
  starts_.clear();
  starts_.shrink_to_fit();
  codes_.clear();
  codes_.shrink_to_fit();
  pendingHandedOut_ = false;
}

std::span<std::uint8_t> GlyphList::pendingBitmap() {
  if (glyphSize_ == 0 || !storing_) return {};
  const std::size_t index = codes_.size();
  const bool full = starts_.empty() ? index / glyphsPerBlock_ >= blocks_.size()
                                    : blocks_.empty() || index - starts_.back() >= glyphsPerBlock_;
  if (full) {
    // Anonymous memory arrives zeroed and is paid for only as it is touched.
    const std::size_t length = (glyphsPerBlock_ * glyphSize_ + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    void* bytes = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (bytes == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(bytes, length, MADV_HUGEPAGE);  // a hint; without it the block works the same
#endif
    // Owned before the list grows, so a failing push_back cannot leak the mapping.
    OwnedBlock block(new MappedBlock{static_cast<std::uint8_t*>(bytes), length});
    blocks_.push_back(std::move(block));
    if (!starts_.empty()) starts_.push_back(index);
    pendingHandedOut_ = false;
  }
  std::uint8_t* bitmap = slot(index);
  // A glyph begun but never kept leaves its bytes behind.
  if (pendingHandedOut_) std::memset(bitmap, 0, glyphSize_);
  pendingHandedOut_ = true;
  return {bitmap, glyphSize_};
}

void GlyphList::keepPending(std::int32_t code) {
  ++count_;
  if (!storing_) return;
  if (!pendingHandedOut_) pendingBitmap();
  codes_.push_back(code);
  pendingHandedOut_ = false;
}

std::uint8_t* GlyphList::appendedSlot(std::size_t index) const {
  // The last block whose first glyph is at or before `index`. A block left empty (its glyph
  // never kept) has the same start as the next, which then holds the glyph.
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), index);
  const auto block = static_cast<std::size_t>(after - starts_.begin()) - 1;
  return blocks_[block]->bytes + (index - starts_[block]) * glyphSize_;
}

void GlyphList::append(GlyphList&& later) {
  // Room first, so that nothing changes if memory runs out.
  starts_.reserve(blocks_.size() + later.blocks_.size());
  blocks_.reserve(blocks_.size() + later.blocks_.size());
  codes_.reserve(codes_.size() + later.codes_.size());
  if (starts_.empty())
    for (std::size_t block = 0; block < blocks_.size(); ++block) starts_.push_back(block * glyphsPerBlock_);
  const std::size_t base = codes_.size();
  for (std::size_t block = 0; block < later.blocks_.size(); ++block)
    starts_.push_back(base + (later.starts_.empty() ? block * later.glyphsPerBlock_ : later.starts_[block]));
  for (OwnedBlock& block : later.blocks_) blocks_.push_back(std::move(block));
  codes_.insert(codes_.end(), later.codes_.begin(), later.codes_.end());
  count_ += later.count_;
  later.blocks_.clear();
  later.starts_.clear();
  later.codes_.clear();
  later.count_ = 0;
}
