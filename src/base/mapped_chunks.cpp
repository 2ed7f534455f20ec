/*
 * Keeps appended bytes in anonymous private mappings of at least 1 MiB each, filled one after
 * another; append() writes only into the last chunk, and used_ counts how much of that chunk is
 * taken. A caller keeps the chunk number append() gives and calls release() once it has read past
 * that chunk; the chunk is unmapped, but its entry stays in the vector so later chunk numbers keep
 * their meaning. releaseAll() unmaps whatever is left, from the destructor and before a move
 * assignment takes another object's chunks.
 */
#include "base/mapped_chunks.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Large enough that a chunk holds hundreds of glyphs, small enough that what is released comes
// back soon after it is passed.
constexpr std::size_t CHUNK_BYTES = std::size_t{1} << 20;

}  // namespace

MappedChunks::MappedChunks(MappedChunks&& other) noexcept
    : chunks_(std::move(other.chunks_)), used_(std::exchange(other.used_, 0)) {
  // A moved-from vector is only valid, not surely empty: clearing it keeps the other object's
  // destructor from unmapping chunks that are now ours.
  other.chunks_.clear();
}

MappedChunks& MappedChunks::operator=(MappedChunks&& other) noexcept {
  if (this != &other) {
    // Our own chunks are unmapped first, or they would leak once chunks_ is overwritten.
    releaseAll();
    chunks_ = std::move(other.chunks_);
    other.chunks_.clear();
    used_ = std::exchange(other.used_, 0);
  }
  return *this;
}

MappedChunks::~MappedChunks() { releaseAll(); }

void MappedChunks::releaseAll() {
  for (std::size_t i = 0; i < chunks_.size(); ++i) release(i);
  chunks_.clear();
}

const std::uint8_t* MappedChunks::append(std::span<const std::uint8_t> bytes, std::size_t& chunk) {
  // A new chunk is needed when there is none, the last was released, or its free space is too
  // small for these bytes.
  if (chunks_.empty() || chunks_.back().bytes == nullptr || chunks_.back().length - used_ < bytes.size()) {
    // A piece larger than a chunk gets a mapping of its own size: a 3 MiB piece fills a 3 MiB
    // chunk, and the next append maps a new chunk.
    const std::size_t length = std::max(CHUNK_BYTES, bytes.size());
    chunks_.reserve(chunks_.size() + 1);  // before the mapping, so that nothing can leak it
    void* mapped = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    chunks_.push_back(Chunk{static_cast<std::uint8_t*>(mapped), length});
    used_ = 0;
  }
  std::uint8_t* at = chunks_.back().bytes + used_;
  if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
  used_ += bytes.size();
  chunk = chunks_.size() - 1;
  return at;
}

void MappedChunks::release(std::size_t chunk) {
  Chunk& released = chunks_[chunk];
  // Releasing a chunk twice does nothing, so releaseAll() can pass over chunks the caller already
  // gave back.
  if (released.bytes == nullptr) return;
  ::munmap(released.bytes, released.length);
  released.bytes = nullptr;
}
