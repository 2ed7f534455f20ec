// Sizes derived from the font's cell, and the glyph list's storage.
#include "font/font_types.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

std::int64_t rowBytes(const FontBox& box) {
  return std::max<std::int64_t>(0, (std::int64_t{box.width} + 7) / 8);
}

std::int64_t glyphSize(const FontBox& box) {
  return rowBytes(box) * std::max<std::int64_t>(0, box.height);
}

bool fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

std::string lowerHex(std::int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
  return text;
}

bool cellFitsFontx(const FontBox& box) {
  return box.width >= 1 && box.width <= FONTX_MAX_CELL_SIZE && box.height >= 1 &&
         box.height <= FONTX_MAX_CELL_SIZE;
}

std::size_t glyphBitmapCapacity(const FontBox& box) {
  if (!cellFitsFontx(box)) return GLYPH_BITMAP_CAPACITY;
  return std::max(GLYPH_BITMAP_CAPACITY, static_cast<std::size_t>(glyphSize(box)));
}

namespace {

// Each storage block is a multiple of the 2 MiB huge page, so that the system can back it with
// huge pages; a block is mapped only when the glyphs before it have filled the one before.
constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
constexpr std::size_t STORAGE_BLOCK = 8 * HUGE_PAGE;

}  // namespace

void GlyphList::BlockRelease::operator()(MappedBlock* block) const {
  ::munmap(block->bytes, block->length);
  delete block;
}

void GlyphList::setBitmapCapacity(std::size_t bytes) {
  if (!codes_.empty() || bytes == 0) return;
  capacity_ = bytes;
  blocks_.clear();
  pendingHandedOut_ = false;
}

std::uint8_t* GlyphList::pendingBitmap() {
  glyphsPerBlock_ = std::max<std::size_t>(1, STORAGE_BLOCK / capacity_);
  const std::size_t index = codes_.size();
  if (index / glyphsPerBlock_ >= blocks_.size()) {
    // Anonymous memory arrives zeroed and is paid for only as it is touched.
    const std::size_t length = (glyphsPerBlock_ * capacity_ + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    void* bytes = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (bytes == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(bytes, length, MADV_HUGEPAGE);  // a hint; without it the block works the same
#endif
    OwnedBlock block(new MappedBlock{static_cast<std::uint8_t*>(bytes), length});
    blocks_.push_back(std::move(block));
    pendingHandedOut_ = false;
  }
  std::uint8_t* bitmap = slot(index);
  // A glyph begun but never kept (the input ended inside it) leaves its bytes behind.
  if (pendingHandedOut_) std::memset(bitmap, 0, capacity_);
  pendingHandedOut_ = true;
  return bitmap;
}

void GlyphList::keepPending(std::int32_t code) {
  if (!pendingHandedOut_) pendingBitmap();
  codes_.push_back(code);
  pendingHandedOut_ = false;
}
