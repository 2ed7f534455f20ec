// Gathering a file's pieces into writev() calls.
#include "base/gathered_output.h"

#include <cstring>

Status GatheredOutput::finish() {
  drain();
  return status_;
}

// Sends the pieces gathered so far; false once a write failed.
bool GatheredOutput::drain() {
  const int count = count_;
  count_ = 0;
  stagingUsed_ = 0;
  lastStaged_ = false;
  if (count > 0 && status_.isOk()) status_ = output_.writeGathered(pieces_, count);
  return status_.isOk();
}

void GatheredOutput::stage(std::span<const std::uint8_t> bytes) {
  if ((count_ == BATCH || stagingUsed_ + bytes.size() > sizeof staging_) && !drain()) return;
  std::uint8_t* copy = staging_ + stagingUsed_;
  std::memcpy(copy, bytes.data(), bytes.size());
  stagingUsed_ += bytes.size();
  if (count_ > 0 && lastStaged_) {
    pieces_[count_ - 1].iov_len += bytes.size();  // the staged bytes lie one after another
    return;
  }
  addPiece(copy, bytes.size(), true);
}

void GatheredOutput::addPiece(const std::uint8_t* data, std::size_t size, bool staged) {
  if (count_ == BATCH && !drain()) return;
  pieces_[count_++] = iovec{const_cast<std::uint8_t*>(data), size};
  lastStaged_ = staged;
}
