// Reading with retries and a bound, and file identity by device and inode.
#include "base/file_io.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

namespace {

// Large enough that a big font takes few reads, small enough that the last read past the bound
// costs little.
constexpr std::size_t CHUNK = std::size_t{1} << 20;

bool sameIdentity(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The size of a huge page on x86-64 and most 64-bit ARM systems.
constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;

// Huge pages are asked for where the kernel has them (not in the browser's WebAssembly).
#if defined(MADV_HUGEPAGE) && !defined(__EMSCRIPTEN__)
constexpr bool HUGE_PAGES = true;
#else
constexpr bool HUGE_PAGES = false;
#endif

template <class Bytes>
BoundedRead readBoundedInto(int fd, Bytes& bytes, std::size_t most, std::size_t expected) {
  if (bytes.size() > most) {
    bytes.resize(most);
    return {0, true};
  }
  if (expected > bytes.size()) {
    // All of it in one buffer, with room for the byte past the end (or past the bound) that tells
    // the input has ended; a file that has grown since goes on as any input does.
    const std::size_t before = bytes.size();
    const std::size_t wanted = std::min(expected, most) + 1 - before;
    bytes.reserve(before + wanted);
    bytes.resize(before + wanted);
    const ReadResult got = readFully(fd, bytes.data() + before, wanted);
    bytes.resize(before + got.size);
    if (got.error != 0) return {got.error, false};
    if (got.size < wanted) return {};
    if (bytes.size() > most) {
      bytes.resize(most);
      return {0, true};
    }
  }
  while (bytes.size() < most) {
    const std::size_t before = bytes.size();
    const std::size_t wanted = std::min(most - before, CHUNK);
    if (before + wanted > bytes.capacity()) bytes.reserve(grownCapacity(bytes.capacity(), before + wanted, most));
    bytes.resize(before + wanted);
    const ReadResult got = readFully(fd, bytes.data() + before, wanted);
    bytes.resize(before + got.size);
    if (got.error != 0) return {got.error, false};
    if (got.size < wanted) return {};
  }
  std::uint8_t past = 0;
  const ReadResult got = readSome(fd, &past, 1);
  return {got.error, got.size > 0};
}

}  // namespace

void* allocateLargeBlock(std::size_t bytes) {
  if (!HUGE_PAGES || bytes < HUGE_PAGE) return ::operator new(bytes);
  void* block = ::operator new(bytes, std::align_val_t{HUGE_PAGE});
#if defined(MADV_HUGEPAGE) && !defined(__EMSCRIPTEN__)
  // Advice: where it is refused, the block is as any other.
  ::madvise(block, bytes / HUGE_PAGE * HUGE_PAGE, MADV_HUGEPAGE);
#endif
  return block;
}

void releaseLargeBlock(void* block, std::size_t bytes) noexcept {
  if (!HUGE_PAGES || bytes < HUGE_PAGE)
    ::operator delete(block);
  else
    ::operator delete(block, std::align_val_t{HUGE_PAGE});
}

ReadResult readSome(int fd, void* into, std::size_t count) {
  for (;;) {
    const ssize_t got = ::read(fd, into, count);
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno != EINTR) return {0, errno};
  }
}

ReadResult readSomeAt(int fd, void* into, std::size_t count, std::uint64_t offset) {
  for (;;) {
    const ssize_t got = ::pread(fd, into, count, static_cast<off_t>(offset));
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno != EINTR) return {0, errno};
  }
}

ReadResult readFully(int fd, void* into, std::size_t count) {
  ReadResult result;
  while (result.size < count) {
    const ReadResult got = readSome(fd, static_cast<char*>(into) + result.size, count - result.size);
    result.size += got.size;
    result.error = got.error;
    if (got.error != 0 || got.size == 0) break;
  }
  return result;
}

BoundedRead readBounded(int fd, std::vector<std::uint8_t>& bytes, std::size_t most, std::size_t expected) {
  return readBoundedInto(fd, bytes, most, expected);
}

BoundedRead readBounded(int fd, FileBytes& bytes, std::size_t most, std::size_t expected) {
  return readBoundedInto(fd, bytes, most, expected);
}

std::size_t grownCapacity(std::size_t capacity, std::size_t needed, std::size_t most) {
  const std::size_t doubled = std::max(needed, 2 * capacity);
  return doubled > most / 4 ? std::max(most, needed) : doubled;
}

bool sameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat first {}, second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && sameIdentity(first, second);
}

bool namesOpenFile(const std::string& path, int fd) {
  struct stat named {}, open {};
  return ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && sameIdentity(named, open);
}
