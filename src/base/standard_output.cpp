// Standard output with flushes paced by where it goes.
#include "base/standard_output.h"

#include <cerrno>

StandardOutput::StandardOutput(std::FILE* stream, bool terminal, Clock::time_point (*now)())
    : stream_(stream), terminal_(terminal), now_(now), lastFlush_(Clock::time_point::min()) {}

// Errors of this last flush go unreported; only finish() reports them.
StandardOutput::~StandardOutput() { std::fflush(stream_); }

Status StandardOutput::finish() {
  pushOut();
  if (error_ == 0) return Status::ok();
  return posixError(stream_ == stderr ? "cannot write standard error" : "cannot write standard output", error_);
}

void StandardOutput::pushOut() {
  // Keeps only the first failure; where stdio fails without setting errno, EIO is reported.
  if (std::fflush(stream_) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
}

void StandardOutput::print(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size() && error_ == 0) error_ = errno != 0 ? errno : EIO;
}

void StandardOutput::flush() {
  if (terminal_) {
    pushOut();
    return;
  }
  const Clock::time_point now = now_();
  // With the 100 ms interval, flushes at 0, 40 and 120 ms: the one at 40 is skipped, the one at
  // 120 goes out and becomes the new mark.
  if (lastFlush_ != Clock::time_point::min() && now - lastFlush_ < FLUSH_INTERVAL) return;
  pushOut();
  lastFlush_ = now;
}
