// Chunks of mapped memory, given back to the system one by one.
#include "base/mapped_chunks.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace {

// Whether the page holding `at` is mapped: mincore() refuses an unmapped range with ENOMEM.
bool mapped(const std::uint8_t* at) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(at) / page * page);
  unsigned char resident = 0;
  return ::mincore(start, page, &resident) == 0 || errno != ENOMEM;
}

TEST(MappedChunks, KeepsBytesInOrderFillsAChunkBeforeTheNextAndGivesOneBackWhole) {
  MappedChunks chunks;
  const std::vector<std::uint8_t> piece(300 * 1024, 0x5A), small{1, 2, 3};
  std::size_t first = 9, third = 9, fourth = 9;
  const std::uint8_t* a = chunks.append(piece, first);
  std::size_t second = 9;
  const std::uint8_t* b = chunks.append(piece, second);
  const std::uint8_t* c = chunks.append(piece, third);
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(second, 0u);
  EXPECT_EQ(third, 0u);  // 900 KiB in the first 1 MiB chunk
  EXPECT_EQ(b, a + piece.size());
  const std::uint8_t* d = chunks.append(piece, fourth);  // does not fit: a new chunk
  EXPECT_EQ(fourth, 1u);
  EXPECT_EQ(chunks.count(), 2u);
  EXPECT_EQ(std::vector<std::uint8_t>(c, c + piece.size()), piece);
  EXPECT_EQ(std::vector<std::uint8_t>(d, d + piece.size()), piece);

  chunks.release(0);
  EXPECT_TRUE(chunks.released(0));
  EXPECT_FALSE(chunks.released(1));
  EXPECT_FALSE(mapped(a));
  EXPECT_TRUE(mapped(d));
  EXPECT_EQ(std::vector<std::uint8_t>(d, d + piece.size()), piece);
  chunks.release(0);  // twice is once

  // A piece larger than a chunk has one of its size; after the last chunk is given back, full or
  // not, the next piece maps a new one.
  const std::vector<std::uint8_t> large(3 << 20, 0xA5);
  std::size_t big = 0, after = 0;
  const std::uint8_t* e = chunks.append(large, big);
  EXPECT_EQ(big, 2u);
  EXPECT_EQ(std::vector<std::uint8_t>(e, e + large.size()), large);
  chunks.release(2);
  const std::uint8_t* f = chunks.append(small, after);
  EXPECT_EQ(after, 3u);
  EXPECT_EQ(std::vector<std::uint8_t>(f, f + 3), small);
  chunks.release(3);  // with room left in it
  const std::uint8_t* g = chunks.append(small, after);
  EXPECT_EQ(after, 4u);
  EXPECT_EQ(std::vector<std::uint8_t>(g, g + 3), small);
}

TEST(MappedChunks, MovedChunksBelongToTheirNewOwner) {
  MappedChunks from;
  std::size_t chunk = 0;
  const std::vector<std::uint8_t> bytes{7, 8, 9};
  const std::uint8_t* at = from.append(bytes, chunk);
  MappedChunks to(std::move(from));
  EXPECT_EQ(to.count(), 1u);
  EXPECT_EQ(std::vector<std::uint8_t>(at, at + 3), bytes);
  MappedChunks last;
  last = std::move(to);
  EXPECT_EQ(std::vector<std::uint8_t>(at, at + 3), bytes);
  EXPECT_TRUE(mapped(at));
}

}  // namespace
