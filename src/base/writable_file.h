// A file being written, as every writer here writes one: on disk (OutputFile) or in memory.
#pragma once
#include <sys/uio.h>

#include <cstdint>
#include <span>

#include "base/status.h"

// A file being written, whole or not at all: nothing is there under its name until commit().
// Every failure reads "cannot write <path>: <reason>"; after one, commit() gives it again.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  // Writes every byte.
  virtual Status write(std::span<const std::uint8_t> bytes) = 0;
  // Writes every byte of the pieces; `pieces` may be used up in the doing.
  virtual Status writeGathered(iovec* pieces, int count) = 0;
  // Completes the file: from now on it is there under its name, an earlier file replaced.
  virtual Status commit() = 0;
};
