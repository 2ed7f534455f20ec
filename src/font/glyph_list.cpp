// The glyph list's storage: bitmaps in large anonymous mappings.
#include "font/glyph_list.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "base/helper_thread.h"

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

// A fresh page costs its zeroing, which on a large font takes as long as parsing it. Once the
// glyphs fill this much, a second thread makes the pages PREFAULT_AHEAD beyond the glyph being
// read, while the reader fills the ones before: memory made before it is needed, no more than
// that much of it. A small font is never made to pay for the thread.
constexpr std::size_t PREFAULT_AFTER = 4 * HUGE_PAGE;
constexpr std::size_t PREFAULT_AHEAD = 2 * HUGE_PAGE;

}  // namespace

// The second thread, and the stretches of memory it is to make, in order.
struct GlyphList::Prefault {
  void run() {
    for (;;) {
      std::pair<std::uint8_t*, std::size_t> range;
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stopping || !ranges.empty(); });
        if (stopping) return;
        range = ranges.front();
        ranges.pop_front();
      }
#ifdef MADV_POPULATE_WRITE
      // Faults the pages in as a write would, leaving their bytes as they are: the reader may
      // be writing the same page. A system without it (before Linux 5.14) makes no pages here.
      if (::madvise(range.first, range.second, MADV_POPULATE_WRITE) != 0 && errno == EINVAL) return;
#else
      return;
#endif
    }
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::pair<std::uint8_t*, std::size_t>> ranges;  // guarded by `mutex`
  bool stopping = false;                                      // guarded by `mutex`
  std::thread thread;
};

void GlyphList::PrefaultStop::operator()(Prefault* prefault) const {
  {
    std::lock_guard<std::mutex> lock(prefault->mutex);
    prefault->stopping = true;
  }
  prefault->changed.notify_all();
  prefault->thread.join();
  delete prefault;
}

GlyphList::GlyphList(std::size_t glyphSize)
    : glyphSize_(glyphSize),
      glyphsPerBlock_(std::max<std::size_t>(1, STORAGE_BLOCK / std::max<std::size_t>(1, glyphSize))),
      blockLength_((glyphsPerBlock_ * glyphSize_ + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE) {}

// The thread stops before the blocks it makes pages in are unmapped.
GlyphList::~GlyphList() { stopPrefaulting(); }

GlyphList& GlyphList::operator=(GlyphList&& other) noexcept {
  if (this == &other) return *this;
  stopPrefaulting();
  glyphSize_ = other.glyphSize_;
  glyphsPerBlock_ = other.glyphsPerBlock_;
  blockLength_ = other.blockLength_;
  blocks_ = std::move(other.blocks_);
  prefault_ = std::move(other.prefault_);
  prefaultAsked_ = other.prefaultAsked_;
  mayPrefault_ = other.mayPrefault_;
  codes_ = std::move(other.codes_);
  count_ = other.count_;
  storing_ = other.storing_;
  pendingHandedOut_ = other.pendingHandedOut_;
  return *this;
}

void GlyphList::stopPrefaulting() {
  prefault_.reset();
  mayPrefault_ = false;
}

void GlyphList::BlockRelease::operator()(MappedBlock* block) const {
  ::munmap(block->bytes, block->length);
  delete block;
}

void GlyphList::stopStoring() {
  stopPrefaulting();
  storing_ = false;
  blocks_.clear();
  blocks_.shrink_to_fit();
  codes_.clear();
  codes_.shrink_to_fit();
  pendingHandedOut_ = false;
}

// Anonymous memory arrives zeroed and is paid for only as it is touched.
void GlyphList::mapBlock() {
  void* bytes = ::mmap(nullptr, blockLength_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (bytes == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  ::madvise(bytes, blockLength_, MADV_HUGEPAGE);  // a hint; without it the block works the same
#endif
  // Owned before the list grows, so a failing push_back cannot leak the mapping.
  OwnedBlock block(new MappedBlock{static_cast<std::uint8_t*>(bytes), blockLength_});
  blocks_.push_back(std::move(block));
}

// Asks for the pages up to PREFAULT_AHEAD past the glyph at `index`, a huge page at a time,
// mapping the next block when they reach into it. Without a thread, the reader makes its own.
void GlyphList::prefaultAhead(std::size_t index) {
  const std::size_t reached = index / glyphsPerBlock_ * blockLength_ + (index % glyphsPerBlock_ + 1) * glyphSize_;
  if (reached + PREFAULT_AHEAD <= prefaultAsked_) return;
  if (!prefault_) {
    if (reached < PREFAULT_AFTER) return;
    mayPrefault_ = false;
    std::unique_ptr<Prefault, PrefaultStop> started;
    try {
      auto prefault = std::make_unique<Prefault>();
      if (!startHelperThread(prefault->thread, [worker = prefault.get()] { worker->run(); })) return;
      started.reset(prefault.release());
    } catch (const std::bad_alloc&) {
      return;
    }
    prefault_ = std::move(started);
    prefaultAsked_ = (reached + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
  }
  std::deque<std::pair<std::uint8_t*, std::size_t>> asked;
  for (; prefaultAsked_ < reached + PREFAULT_AHEAD; prefaultAsked_ += HUGE_PAGE) {
    const std::size_t block = prefaultAsked_ / blockLength_;
    if (block >= blocks_.size()) {
      // A block mapped early must not make a font fail that fits: where no more can be mapped,
      // the pages are made as the glyphs come, and the block is mapped when it is needed.
      try {
        mapBlock();
      } catch (const std::bad_alloc&) {
        stopPrefaulting();
        return;
      }
    }
    asked.emplace_back(blocks_[block]->bytes + prefaultAsked_ % blockLength_, HUGE_PAGE);
  }
  if (asked.empty()) return;
  {
    std::lock_guard<std::mutex> lock(prefault_->mutex);
    prefault_->ranges.insert(prefault_->ranges.end(), asked.begin(), asked.end());
  }
  prefault_->changed.notify_one();
}

std::span<std::uint8_t> GlyphList::pendingBitmap() {
  if (glyphSize_ == 0 || !storing_) return {};
  const std::size_t index = codes_.size();
  if (index / glyphsPerBlock_ >= blocks_.size()) {
    mapBlock();
    pendingHandedOut_ = false;
  }
  if (mayPrefault_ || prefault_) prefaultAhead(index);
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
