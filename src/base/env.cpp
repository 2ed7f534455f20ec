// The machine's files and files in memory, behind Env.
#include "base/env.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/file_replacement.h"

// Any descriptor owned before is closed first, so pointing a file at a new source never leaks one.
void ReadableFile::useDescriptor(int fd, bool owned) {
  close();
  fd_ = fd;
  owned_ = owned;
}

// The span is held, not copied: the bytes must stay alive and unchanged while this file is read.
void ReadableFile::useBytes(std::span<const std::uint8_t> bytes) {
  close();
  bytes_ = bytes;
}

void ReadableFile::close() {
  // Only an owned descriptor is closed; clearing owned_ makes a later call, such as the
  // destructor's, do nothing.
  if (owned_ && fd_ >= 0) ::close(fd_);
  owned_ = false;
}

namespace {

constexpr std::string_view STANDARD_STREAM = "-";

class PosixEnv final : public Env {
 public:
  int openReadable(const std::string& path, ReadableFile& file) override {
    if (path == STANDARD_STREAM) {
      // Standard input is borrowed, not owned, so closing the file leaves descriptor 0 open.
      file.useDescriptor(STDIN_FILENO, false);
      return 0;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // The errno is the result; 0 means the file is open.
    if (fd < 0) return errno;
    file.useDescriptor(fd, true);
    return 0;
  }

  Status newWritableFile(const std::string& path, std::unique_ptr<WritableFile>& file) override {
    auto output = std::make_unique<OutputFile>();
    if (path == STANDARD_STREAM) {
      // Standard output is written in place, and messages name it "standard output" rather than
      // "-".
      output->useDescriptor(STDOUT_FILENO, "standard output");
    } else if (const Status opened = output->open(path); !opened.isOk()) {
      // On failure `file` is left as it was.
      return opened;
    }
    file = std::move(output);
    return Status::ok();
  }
};

// A file in memory: its bytes go under its name when it is committed.
class MemoryFile final : public WritableFile {
 public:
  // The map is the MemoryEnv's own, held by reference: the env must outlive every file it makes.
  MemoryFile(std::map<std::string, std::vector<std::uint8_t>>& files, std::string path)
      : files_(files), path_(std::move(path)) {}

  Status write(std::span<const std::uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return Status::ok();
  }
  Status writeGathered(iovec* pieces, int count) override {
    for (int i = 0; i < count; ++i) {
      const auto* data = static_cast<const std::uint8_t*>(pieces[i].iov_base);
      bytes_.insert(bytes_.end(), data, data + pieces[i].iov_len);
    }
    return Status::ok();
  }
  Status commit() override {
    // Replaces any file of that name; before this no entry exists, so an abandoned file leaves
    // nothing.
    files_[path_] = std::move(bytes_);
    return Status::ok();
  }

 private:
  std::map<std::string, std::vector<std::uint8_t>>& files_;
  std::string path_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

Env& posixEnv() {
  // One instance, made on the first call and shared by every caller.
  static PosixEnv env;
  return env;
}

void MemoryEnv::addFile(const std::string& path, std::vector<std::uint8_t> bytes) { files_[path] = std::move(bytes); }

const std::vector<std::uint8_t>* MemoryEnv::file(const std::string& path) const {
  const auto found = files_.find(path);
  return found == files_.end() ? nullptr : &found->second;
}

std::vector<std::uint8_t> MemoryEnv::takeFile(const std::string& path) {
  const auto found = files_.find(path);
  // A missing file and an empty one both give an empty vector here.
  if (found == files_.end()) return {};
  std::vector<std::uint8_t> bytes = std::move(found->second);
  files_.erase(found);
  return bytes;
}

int MemoryEnv::openReadable(const std::string& path, ReadableFile& file) {
  const auto found = files_.find(path);
  if (found == files_.end()) return ENOENT;
  // The span points into the map's entry, which must stay while the file is read.
  file.useBytes(found->second);
  return 0;
}

Status MemoryEnv::newWritableFile(const std::string& path, std::unique_ptr<WritableFile>& file) {
  file = std::make_unique<MemoryFile>(files_, path);
  return Status::ok();
}
