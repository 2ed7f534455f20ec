// A file's pieces sent to a WritableFile (writev() for a file on disk), many at a time, straight
// from where they lie.
#pragma once
#include <sys/uio.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/writable_file.h"
#include "base/status.h"

// Pieces that follow one another in memory go out as one, and large pieces are never copied.
// Only small pieces that stand apart (the glyphs of a layout by code, blank fillers) are gathered
// into a buffer first, as one piece of a system call costs more than copying a few dozen bytes.
// After the first failure the rest is passed over; finish() reports it.
class GatheredOutput {
 public:
  explicit GatheredOutput(WritableFile& output) : output_(output) {}
  GatheredOutput(const GatheredOutput&) = delete;
  GatheredOutput& operator=(const GatheredOutput&) = delete;

  // Adds the bytes after those put before. They must stay where they are until finish().
  void put(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || !status_.isOk()) return;
    const bool followsLast = bytes.data() == sourceEnd_;
    sourceEnd_ = bytes.data() + bytes.size();
    if (followsLast && count_ > 0 && !lastStaged_) {
      pieces_[count_ - 1].iov_len += bytes.size();
      return;
    }
    if (bytes.size() <= SMALL_PIECE && !followsLast) {
      stage(bytes);
      return;
    }
    addPiece(bytes.data(), bytes.size(), false);
  }

  // Sends everything put and not yet sent; ok, or the first failure.
  Status finish();

 private:
  static constexpr std::size_t SMALL_PIECE = 512;
#ifdef IOV_MAX
  static constexpr int BATCH = IOV_MAX;
#else
  static constexpr int BATCH = 16;
#endif

  void stage(std::span<const std::uint8_t> bytes);
  void addPiece(const std::uint8_t* data, std::size_t size, bool staged);
  bool drain();

  WritableFile& output_;
  Status status_ = Status::ok();
  iovec pieces_[BATCH];
  int count_ = 0;
  const std::uint8_t* sourceEnd_ = nullptr;  // where the last piece put ends, where it came from
  bool lastStaged_ = false;
  std::uint8_t staging_[std::size_t{16} << 10];
  std::size_t stagingUsed_ = 0;
};
