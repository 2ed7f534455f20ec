// Writing a file that is whole or not there: a temporary file beside the target, renamed over it
// once complete, removed on every other way out, a stop signal included; or, for a descriptor, a
// device or a FIFO, writing in place.
#pragma once
#include <sys/uio.h>

#include <cstdint>
#include <span>
#include <string>

#include "base/writable_file.h"
#include "base/status.h"

// Makes SIGINT, SIGTERM, SIGHUP and SIGQUIT (each unless it is ignored) remove the temporary file
// being written, if any, and then kill the process as the signal would have, so the shell sees the
// status it expects. Once a file has been renamed into place, and until another is begun, they
// are let pass: the program completes and reports what it did. For programs that write with
// OutputFile; call once, early.
void removeTemporaryFileOnStopSignals();

// One file being written. One at a time: the signal handlers know of a single temporary file.
//
// Every failure reads "cannot write <path>: <reason>", leaves a file already at the path as it
// was and no temporary file behind; after one, commit() gives the first failure again.
//
// A writer that must have a descriptor or a callback (libpng's png_set_write_fn, a FILE* from
// fdopen on a dup of fd()) writes through write() where it can, so that failures are named, and
// calls commit() only when everything went out.
class OutputFile final : public WritableFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary file unless it was committed; closes what open() opened.
  ~OutputFile() override;

  // Opens `path` for writing. A regular file, or a name that holds nothing yet (also the name at
  // the end of a chain of symbolic links, which stay links), gets a temporary file in its folder
  // with the old file's permission bits, and its owner and group where the process may set them
  // (a new file gets 0666 less the umask). A file the process may not write, or that has no write
  // permission bit at all (even for root), is not replaced. Anything else that exists (a device,
  // a FIFO) is opened and written in place.
  Status open(const std::string& path);
  // Writes in place to an open descriptor, such as standard output, which stays open; `name` is
  // what messages call it.
  void useDescriptor(int fd, std::string name);

  // Where the bytes go.
  int fd() const { return fd_; }

  // Writes every byte, going on after a short write or an interruption.
  Status write(std::span<const std::uint8_t> bytes) override;
  // Writes every byte of the pieces with writev(); `pieces` is used up in the doing.
  Status writeGathered(iovec* pieces, int count) override;

  // Completes the file. A replacement is flushed to the disk, closed and renamed over its target
  // (links resolved), then its folder is flushed (best effort); a stop signal that came before the
  // rename removes the temporary file instead. A file opened in place is closed; a descriptor is
  // left as it is.
  Status commit() override;

 private:
  Status fail(int errorNumber);
  void abandon();

  std::string name_;             // the path as given, or the descriptor's name: for messages
  int fd_ = -1;
  bool ownsFd_ = false;          // opened here, so closed here
  std::string temporaryPath_;    // while a temporary file exists
  std::string replacedPath_;     // what the temporary file is renamed to
  Status failure_ = Status::ok();
};
