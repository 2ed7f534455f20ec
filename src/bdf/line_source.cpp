// Line splitting over a block buffer: one read() per 256 KiB, memchr for each line end.
#include "bdf/line_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <unistd.h>

#include "base/file_io.h"

namespace {

// Holds many lines per read and always a whole piece, so a piece never straddles two reads. Not
// larger: each fresh page of it costs a fault, and on a small font those faults would cost more
// than the reading.
constexpr std::size_t BUFFER_SIZE = std::size_t{256} << 10;
static_assert(BUFFER_SIZE >= 2 * MAX_LINE_PIECE);

}  // namespace

LineSource::LineSource(int fd, std::string name, std::string_view alreadyRead)
    : fd_(fd), buffer_(new char[BUFFER_SIZE]), name_(std::move(name)) {
  data_ = buffer_.get();
  end_ = std::min(alreadyRead.size(), MAX_LINE_PIECE);
  bytesRead_ = end_;
  if (end_ > 0) std::memcpy(buffer_.get(), alreadyRead.data(), end_);
}

LineSource::LineSource(int fd, std::string name, std::string_view givenFirst, std::uint64_t from)
    : LineSource(fd, std::move(name), givenFirst) {
  bytesRead_ = from;
  readAtOffset_ = true;
}

void LineSource::pauseAt(std::uint64_t offset, std::function<std::uint64_t(bool)> resume) {
  if (offset < bytesRead_) return;
  paused_ = true;
  pauseAt_ = offset;
  resume_ = std::move(resume);
}

Status LineSource::status() const {
  return readError_ == 0 ? Status::ok() : posixError("cannot read " + name_, readError_);
}

// An empty view may hold a null pointer, which memchr must never see, even for zero bytes.
LineSource::LineSource(std::string_view text)
    : data_(text.empty() ? "" : text.data()), end_(text.size()), atEnd_(true) {}

// No line end within reach: a full piece, the unterminated end of the input, or more to read.
bool LineSource::nextPieceOrRefill(std::string_view& line) {
  for (;;) {
    const std::size_t available = end_ - begin_;
    const char* start = data_ + begin_;
    const std::size_t window = available < MAX_LINE_PIECE ? available : MAX_LINE_PIECE;
    std::size_t length = 0;
    if (const void* newline = std::memchr(start, '\n', window))
      length = static_cast<std::size_t>(static_cast<const char*>(newline) - start) + 1;
    else if (available >= MAX_LINE_PIECE || (atEnd_ && available > 0))
      length = window;
    if (length > 0) {
      line = std::string_view(start, length);
      begin_ += length;
      return true;
    }
    if (atEnd_ || !refill()) return false;
  }
}

// Moves the unread tail to the front and reads until the buffer is full or the input ends.
bool LineSource::refill() {
  char* buffer = buffer_.get();
  const std::size_t kept = end_ - begin_;
  std::memmove(buffer, buffer + begin_, kept);
  begin_ = 0;
  end_ = kept;
  if (paused_ && bytesRead_ == pauseAt_) {
    paused_ = false;
    const std::uint64_t resumeAt = std::exchange(resume_, nullptr)(kept == 0);
    if (resumeAt != bytesRead_) {
      if (kept != 0 || resumeAt < bytesRead_ || ::lseek(fd_, static_cast<off_t>(resumeAt), SEEK_SET) < 0) {
        readError_ = kept != 0 || resumeAt < bytesRead_ ? EINVAL : errno;
        atEnd_ = true;
        return false;
      }
      bytesRead_ = resumeAt;
    }
  }
  while (end_ < BUFFER_SIZE) {
    std::size_t room = BUFFER_SIZE - end_;
    // Up to the pause: the lines before it are handed out first.
    if (paused_ && pauseAt_ - bytesRead_ < room) room = static_cast<std::size_t>(pauseAt_ - bytesRead_);
    if (room == 0) break;
    const ReadResult got = readAtOffset_ ? readSomeAt(fd_, buffer + end_, room, bytesRead_)
                                         : readSome(fd_, buffer + end_, room);
    if (got.error != 0) {
      readError_ = got.error;
      atEnd_ = true;
      return false;
    }
    if (got.size == 0) {
      atEnd_ = true;
      break;
    }
    end_ += got.size;
    bytesRead_ += got.size;
    // A pipe delivers little at a time: hand out what has come as soon as it holds a line end,
    // so progress shows while the writer is still sending.
    if (std::memchr(buffer + end_ - got.size, '\n', got.size)) break;
  }
  if (reportReads_ && end_ > kept) reportReads_(bytesRead_);
  return true;
}
