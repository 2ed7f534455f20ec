// Line splitting over a block buffer: one read() per 256 KiB, memchr for each line end; a long
// regular file is read a block ahead on a second thread.
#include "bdf/line_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "base/file_io.h"
#include "base/helper_thread.h"

namespace {

// Holds many lines per read and always a whole piece, so a piece never straddles two reads. Not
// larger: each fresh page of it costs a fault, and on a small font those faults would cost more
// than the reading.
constexpr std::size_t BUFFER_SIZE = std::size_t{256} << 10;
static_assert(BUFFER_SIZE >= 2 * MAX_LINE_PIECE);

// A regular file this long is read ahead on a second thread: by then the thread costs little
// beside the reading still to come. A smaller font is read as before, without one. A pipe never
// is: a read from it can wait for ever, and the thread could not be stopped when the lines
// stop being wanted.
constexpr std::uint64_t READ_AHEAD_AFTER = std::uint64_t{2} << 20;
// A block read ahead. Larger than the buffer: each block goes from one thread to the other, and a
// thread that waits for it sleeps and is woken, which costs far more than the faults on the few
// extra pages (a 147 MB font: 300 such waits with blocks of 1 MiB, 900 with 256 KiB).
constexpr std::size_t AHEAD_BLOCK = std::size_t{1} << 20;

}  // namespace

// Two blocks: the second thread reads into one while the lines of the other are handed out.
// Each block has room for a piece before its bytes: the unread end of the block before, the
// start of a line that the new bytes finish, goes there.
struct LineSource::ReadAhead {
  struct Block {
    std::unique_ptr<char[]> storage{new char[MAX_LINE_PIECE + AHEAD_BLOCK]};
    char* bytes() { return storage.get() + MAX_LINE_PIECE; }
    // Set by the reading thread before `filled`, read by the other after it.
    std::size_t size = 0;
    int error = 0;
    bool last = false;  // the input ended or failed in this block
    bool filled = false;  // guarded by `mutex`: read, and not yet handed back
  };

  explicit ReadAhead(int descriptor) : fd(descriptor) {}

  // The reading thread: fills the blocks in turn until the input ends, fails, or the lines
  // are no longer wanted.
  void run() {
    for (int i = 0;; i ^= 1) {
      Block& block = blocks[i];
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return !block.filled || stopping; });
        if (stopping) return;
      }
      std::size_t size = 0;
      int error = 0;
      bool last = false;
      while (size < AHEAD_BLOCK) {
        const ReadResult got = readSome(fd, block.bytes() + size, AHEAD_BLOCK - size);
        if (got.error != 0 || got.size == 0) {
          error = got.error;
          last = true;
          break;
        }
        size += got.size;
      }
      {
        std::lock_guard<std::mutex> lock(mutex);
        block.size = size;
        block.error = error;
        block.last = last;
        block.filled = true;
      }
      changed.notify_all();
      if (last) return;
    }
  }

  const int fd;
  Block blocks[2];
  std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;  // guarded by `mutex`
  std::thread thread;
  // The other thread's side: the block whose lines are handed out (none before the first), and
  // the one they come from next.
  int serving = -1;
  int next = 0;
};

LineSource::LineSource(int fd, std::string name, std::string_view alreadyRead)
    : fd_(fd), buffer_(new char[BUFFER_SIZE]), name_(std::move(name)) {
  struct stat info {};
  mayReadAhead_ = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  data_ = buffer_.get();
  end_ = std::min(alreadyRead.size(), MAX_LINE_PIECE);
  bytesRead_ = end_;
  if (end_ > 0) std::memcpy(buffer_.get(), alreadyRead.data(), end_);
}

Status LineSource::status() const {
  return readError_ == 0 ? Status::ok() : posixError("cannot read " + name_, readError_);
}

LineSource::~LineSource() {
  if (!readAhead_) return;
  {
    std::lock_guard<std::mutex> lock(readAhead_->mutex);
    readAhead_->stopping = true;
  }
  readAhead_->changed.notify_all();
  readAhead_->thread.join();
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
    if (atEnd_) return false;
    if (mayReadAhead_ && bytesRead_ >= READ_AHEAD_AFTER) startReadingAhead();
    if (!(readAhead_ ? takeBlockReadAhead() : refill())) return false;
  }
}

// Without the memory for its blocks or a thread, the reading goes on as before.
void LineSource::startReadingAhead() {
  mayReadAhead_ = false;
  std::unique_ptr<ReadAhead> ahead;
  try {
    ahead = std::make_unique<ReadAhead>(fd_);
  } catch (const std::bad_alloc&) {
    return;
  }
  if (startHelperThread(ahead->thread, [reader = ahead.get()] { reader->run(); })) readAhead_ = std::move(ahead);
}

// As refill(), from the block the second thread has read: the unread tail, less than a piece,
// moves just before the block's bytes, and the block it came from goes back to be read into.
bool LineSource::takeBlockReadAhead() {
  ReadAhead& ahead = *readAhead_;
  ReadAhead::Block& block = ahead.blocks[ahead.next];
  {
    std::unique_lock<std::mutex> lock(ahead.mutex);
    ahead.changed.wait(lock, [&] { return block.filled; });
  }
  if (block.error != 0) {
    readError_ = block.error;
    atEnd_ = true;
    return false;
  }
  const std::size_t kept = end_ - begin_;
  std::memcpy(block.bytes() - kept, data_ + begin_, kept);
  if (ahead.serving >= 0) {
    {
      std::lock_guard<std::mutex> lock(ahead.mutex);
      ahead.blocks[ahead.serving].filled = false;
    }
    ahead.changed.notify_all();
  } else {
    buffer_.reset();  // the bytes read before the thread started are all served or moved
  }
  ahead.serving = ahead.next;
  ahead.next ^= 1;
  data_ = block.bytes() - kept;
  begin_ = 0;
  end_ = kept + block.size;
  atEnd_ = block.last;
  bytesRead_ += block.size;
  if (reportReads_ && block.size > 0) reportReads_(bytesRead_);
  return true;
}

// Moves the unread tail to the front and reads until the buffer is full or the input ends.
bool LineSource::refill() {
  char* buffer = buffer_.get();
  const std::size_t kept = end_ - begin_;
  std::memmove(buffer, buffer + begin_, kept);
  begin_ = 0;
  end_ = kept;
  while (end_ < BUFFER_SIZE) {
    const ReadResult got = readSome(fd_, buffer + end_, BUFFER_SIZE - end_);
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
