// Hands the BDF reader its input one line at a time, from a file descriptor or a string.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/status.h"

// A line longer than this many characters (newline included) is served in several pieces,
// each handled as a line of its own.
constexpr std::size_t MAX_LINE_PIECE = 65534;

class LineSource {
 public:
  // Reads the open descriptor to its end, in large blocks; the caller keeps and closes it.
  // `name` is what a read error's message calls the input. `alreadyRead`, bytes already read
  // from the descriptor (to tell the format apart), comes first: at most MAX_LINE_PIECE bytes.
  LineSource(int fd, std::string name, std::string_view alreadyRead = {});
  // Reads the descriptor from its byte `from` on, without moving its position (pread), after the
  // bytes `givenFirst` (at most MAX_LINE_PIECE), as if they came right before: a second reader
  // of a file, over a part of it.
  LineSource(int fd, std::string name, std::string_view givenFirst, std::uint64_t from);
  // Serves the text itself; it must outlive the source.
  explicit LineSource(std::string_view text);

  // The next line with its newline, if it has one. The view lasts until the next call.
  // False at the end of the input or on a read error.
  bool nextLine(std::string_view& line) {
    // The common case, inline: a whole line is already in the buffer.
    const char* start = data_ + begin_;
    const std::size_t available = end_ - begin_;
    const std::size_t window = available < MAX_LINE_PIECE ? available : MAX_LINE_PIECE;
    if (const void* newline = std::memchr(start, '\n', window)) {
      const auto length = static_cast<std::size_t>(static_cast<const char*>(newline) - start + 1);
      line = std::string_view(start, length);
      begin_ += length;
      return true;
    }
    return nextPieceOrRefill(line);
  }

  // The bytes read and not yet handed out, for a reader that knows where a line ends without
  // looking for its newline; it takes them with skip(), which moves past `count` of them. A line
  // taken so must be one nextLine() would have given: no longer than a piece, newline included.
  std::string_view buffered() const { return std::string_view(data_ + begin_, end_ - begin_); }
  void skip(std::size_t count) { begin_ += count; }

  // Reads no further than the file's byte `offset`, a line's start, until every line before it
  // has been handed out; then calls `resume`, with true when nothing is held past those lines,
  // and goes on from the offset it returns: `offset`, or with true a later line's start, the
  // bytes between passed over. An offset already read past is not paused at.
  void pauseAt(std::uint64_t offset, std::function<std::uint64_t(bool)> resume);

  // The file offset of the next byte to hand out (once the bytes given first are handed out).
  std::uint64_t position() const { return bytesRead_ - (end_ - begin_); }

  // Ok when every read succeeded; else "cannot read <name>: <reason>".
  Status status() const;

  // Called after each block read from the descriptor with the bytes read from it so far (those
  // read before the source took it included): how far a long input has come, at no cost a line.
  void reportReads(std::function<void(std::uint64_t)> report) { reportReads_ = std::move(report); }

 private:
  bool nextPieceOrRefill(std::string_view& line);
  bool refill();

  int fd_ = -1;
  std::unique_ptr<char[]> buffer_;
  const char* data_ = nullptr;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool atEnd_ = false;
  std::string name_;
  int readError_ = 0;
  // The file offset past the last byte read.
  std::uint64_t bytesRead_ = 0;
  bool readAtOffset_ = false;
  bool paused_ = false;
  std::uint64_t pauseAt_ = 0;
  std::function<std::uint64_t(bool)> resume_;
  std::function<void(std::uint64_t)> reportReads_;
};
