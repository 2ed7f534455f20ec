// A file written beside its target and renamed over it when complete; removed on every other way
// out, a fatal signal included.
#pragma once
#include <string>

#include "base/status.h"

// Makes SIGINT, SIGTERM, SIGHUP and SIGQUIT (each unless it is ignored) remove the temporary
// file being written, if any, and then kill the process as the signal would have, so the shell
// sees the status it expects. For programs that write with TemporaryFile; call once, early.
void removeTemporaryFileOnFatalSignals();

// One at a time: the signal handlers know of a single file.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  // Removes the file unless it was renamed.
  ~TemporaryFile();

  // Creates a new, empty, hidden file in `folder` and opens it for writing. On failure the
  // message names the folder and the reason.
  Status create(const std::string& folder);
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

  // Flushes the file to the disk, closes it and renames it to `target`; then flushes the folder,
  // so the new name survives a crash too (best effort). False with errno set on failure.
  bool commit(const std::string& target);

 private:
  void remove();

  int fd_ = -1;
  std::string path_;
};
