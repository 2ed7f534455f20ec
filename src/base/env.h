// The files a run reads and writes, behind one interface: the machine's (files, pipes and the
// standard streams) or files held in memory, which the page hands its module and tests of rules
// run on without a folder or a process.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/status.h"
#include "base/writable_file.h"

// A file open for reading: a descriptor to read as the bytes come (a file, a pipe, standard
// input), or bytes already in memory.
class ReadableFile {
 public:
  ReadableFile() = default;
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;
  ~ReadableFile() { close(); }

  // A descriptor, closed here when `owned`.
  void useDescriptor(int fd, bool owned);
  // Bytes that outlive this file.
  void useBytes(std::span<const std::uint8_t> bytes);

  bool inMemory() const { return fd_ < 0; }
  int fd() const { return fd_; }
  std::span<const std::uint8_t> bytes() const { return bytes_; }
  // Closes an owned descriptor now (a file read whole is closed before its output is made, so
  // that the input and the output may be one file).
  void close();

 private:
  int fd_ = -1;
  bool owned_ = false;
  std::span<const std::uint8_t> bytes_;
};

class Env {
 public:
  virtual ~Env() = default;
  // Opens `path` for reading; "-" is standard input where there is one. The errno of a failure.
  virtual int openReadable(const std::string& path, ReadableFile& file) = 0;
  // Begins the file `path`; "-" is standard output where there is one.
  virtual Status newWritableFile(const std::string& path, std::unique_ptr<WritableFile>& file) = 0;
};

// The machine's files: "-" is the standard stream, a file is replaced only once complete (see
// OutputFile).
Env& posixEnv();

// Files in memory, by name: "-" is a name like any other. A file is there once committed; a
// folder is whatever a name's part before its last slash is, and need not be made.
class MemoryEnv final : public Env {
 public:
  void addFile(const std::string& path, std::vector<std::uint8_t> bytes);
  // The file's bytes, or nullptr when there is none.
  const std::vector<std::uint8_t>* file(const std::string& path) const;
  // Every file, by name.
  const std::map<std::string, std::vector<std::uint8_t>>& files() const { return files_; }
  // Takes the file out, for a caller that keeps its bytes (empty when there is none).
  std::vector<std::uint8_t> takeFile(const std::string& path);

  int openReadable(const std::string& path, ReadableFile& file) override;
  Status newWritableFile(const std::string& path, std::unique_ptr<WritableFile>& file) override;

 private:
  std::map<std::string, std::vector<std::uint8_t>> files_;
};
