// Helpers shared by the unit tests: a message sink that records, and byte buffer builders.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "base/message_sink.h"

// Collects everything printed, and counts flushes.
class StringSink : public MessageSink {
 public:
  void print(std::string_view text) override { text_.append(text); }
  void flush() override { ++flushes_; }
  const std::string& text() const { return text_; }
  int flushes() const { return flushes_; }

 private:
  std::string text_;
  int flushes_ = 0;
};

// A string of the byte values, for building expected file contents.
inline std::string byteString(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

// A copy of the bytes, for comparing with an expected vector.
inline std::vector<std::uint8_t> bytesOf(std::span<const std::uint8_t> bytes) {
  return {bytes.begin(), bytes.end()};
}

// A file's whole content, or "" when it cannot be read.
std::string readFileBytes(const std::string& path);

// Writes `content` to `path`, replacing it.
void writeFileBytes(const std::string& path, const std::string& content);

// A fresh, empty folder under the system's temporary folder; removed with its content by the
// returned object's destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// What a finished child process left behind.
struct ProcessResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out;  // everything it wrote to standard output
  std::string err;  // everything it wrote to standard error
};

struct ProcessOptions {
  std::string workingDir;          // "" keeps the test's own
  long long fileSizeLimit = -1;    // RLIMIT_FSIZE in bytes; -1 for none
  long long memoryLimit = -1;      // RLIMIT_AS in bytes; -1 for none
  bool asNobody = false;           // when the tests run as root, the child runs as user nobody
};

// Runs the program with the arguments (argv[0] included) and waits for it.
ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// Every occurrence of `from` in `text` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to);

// What `program OPTIONS... input output` printed on standard output, with the input's path
// written as F, its status and the file it wrote.
struct Converted {
  int status = -1;
  std::string out;
  std::string file;
};
Converted convertWith(const std::string& program, const std::vector<std::string>& options, const std::string& input,
                      const std::string& output);

// Starts the program in `workingDir` with standard output on `outputFd` (standard input and
// error on /dev/null) and returns at once.
pid_t startProcess(const std::vector<std::string>& argv, const std::string& workingDir, int outputFd);

// Waits for a started process: its exit status, or 128 + the signal that ended it, as a shell
// reports it.
int waitForProcess(pid_t pid);

// True when the program is on the PATH: tests that need it are skipped with a reason otherwise.
bool haveProgram(const std::string& name);

// True when the file exists and can be read.
bool haveFile(const std::string& path);

// Names of the entries in a folder, sorted.
std::vector<std::string> folderEntries(const std::string& path);

// True when the system's python3 has Debian's python3-fonttools: tests that draw fonts with it
// are skipped otherwise.
bool haveFontTools();

// Runs a Python program with the system's python3, in `workingDir`; true when it exits with 0.
// Its output goes to the test's.
bool runPython(const std::string& program, const std::string& workingDir);
