// Reading a descriptor as every reader here needs it (interruptions retried, short reads gone on
// from, a bound on what is held), and telling whether two names are one file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a read got: `size` bytes (those before a failure included), and the errno of the read
// that failed, 0 when none did.
struct ReadResult {
  std::size_t size = 0;
  int error = 0;
};

// One read(), tried again while a signal interrupts it: the bytes that have come, at least one
// unless the input has ended or the read failed. For input handled as it arrives (a pipe).
ReadResult readSome(int fd, void* into, std::size_t count);
// The same from the file's byte `offset` (pread): the descriptor's own position stays.
ReadResult readSomeAt(int fd, void* into, std::size_t count, std::uint64_t offset);

// Reads until `count` bytes are in, the input ends or a read fails.
ReadResult readFully(int fd, void* into, std::size_t count);

// Memory for a block of bytes read whole, such as a font: a block of 2 MiB or more is aligned to
// 2 MiB and the kernel is asked to back it with huge pages where it allows that (transparent huge
// pages), so that filling it costs a page fault every 2 MiB rather than every 4 KiB: a 6 MB font
// read into 4 KiB pages spent more time in page faults than in the read.
void* allocateLargeBlock(std::size_t bytes);
void releaseLargeBlock(void* block, std::size_t bytes) noexcept;

template <class T>
struct LargeBlockAllocator {
  using value_type = T;
  LargeBlockAllocator() = default;
  template <class U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(allocateLargeBlock(n * sizeof(T))); }
  void deallocate(T* block, std::size_t n) noexcept { releaseLargeBlock(block, n * sizeof(T)); }
  friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator&) { return true; }
};

// The bytes of a file read whole.
using FileBytes = std::vector<std::uint8_t, LargeBlockAllocator<std::uint8_t>>;

// What readBounded() found: the errno of a failed read, or 0; and whether the input held more
// than the bound.
struct BoundedRead {
  int error = 0;
  bool more = false;
};

// Appends the rest of the input to `bytes` until it holds `most` bytes or the input ends. Input
// past `most` is not kept (bytes already held past it are dropped): one byte more is read to tell
// whether there is any. `expected`, when not 0, is the size `bytes` should reach, held bytes
// included (a regular file's size, which fstat gives): the buffer is then sized for it and one
// byte more, to see the end, at once, rather than grown a chunk at a time and copied as it grows.
// The result is the same whether it is right or not (a file that grew or shrank since).
BoundedRead readBounded(int fd, std::vector<std::uint8_t>& bytes, std::size_t most, std::size_t expected = 0);
BoundedRead readBounded(int fd, FileBytes& bytes, std::size_t most, std::size_t expected = 0);

// The capacity for a buffer that holds `capacity` bytes and must now hold `needed` (at most
// `most`, the most it may ever hold): doubling, as a vector grows, until a quarter of `most`, then
// `most` at once, so that input near or above the bound costs at most 1.25 times the bound, not a
// last doubling past it.
std::size_t grownCapacity(std::size_t capacity, std::size_t needed, std::size_t most);

// True when both paths name one file (the same device and inode): through a link, a hard link or
// another spelling of the path. Equal paths do even when nothing is there yet.
bool sameFile(const std::string& a, const std::string& b);

// True when `path` names the file open on the descriptor `fd` (standard output sent to a file).
bool namesOpenFile(const std::string& path, int fd);
