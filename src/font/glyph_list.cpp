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
  codes_.clear();
  codes_.shrink_to_fit();
  pendingHandedOut_ = false;
}

std::span<std::uint8_t> GlyphList::pendingBitmap() {
  if (glyphSize_ == 0 || !storing_) return {};
  const std::size_t index = codes_.size();
  if (index / glyphsPerBlock_ >= blocks_.size()) {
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
