// Bytes written once and let go in the order they were written: chunks mapped from the system and
// unmapped whole, so that memory the reader has passed goes back to the system at once instead of
// lingering in the allocator while other memory grows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class MappedChunks {
 public:
  MappedChunks() = default;
  MappedChunks(const MappedChunks&) = delete;
  MappedChunks& operator=(const MappedChunks&) = delete;
  MappedChunks(MappedChunks&& other) noexcept;
  MappedChunks& operator=(MappedChunks&& other) noexcept;
  ~MappedChunks();

  // Copies the bytes after those appended before, in the last chunk or in a new one where they do
  // not fit; gives where they now lie, and in `chunk` the number of the chunk that holds them.
  // Throws std::bad_alloc when the system has no memory to map.
  const std::uint8_t* append(std::span<const std::uint8_t> bytes, std::size_t& chunk);
  // Gives chunk `chunk`'s memory back to the system: its bytes must not be read again.
  void release(std::size_t chunk);
  bool released(std::size_t chunk) const { return chunks_[chunk].bytes == nullptr; }
  std::size_t count() const { return chunks_.size(); }

 private:
  struct Chunk {
    std::uint8_t* bytes = nullptr;
    std::size_t length = 0;
  };
  void releaseAll();

  std::vector<Chunk> chunks_;
  std::size_t used_ = 0;  // bytes taken of the last chunk
};
