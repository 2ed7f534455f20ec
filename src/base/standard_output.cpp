// Standard output with flushes paced by where it goes.
#include "base/standard_output.h"

StandardOutput::StandardOutput(std::FILE* stream, bool terminal, Clock::time_point (*now)())
    : stream_(stream), terminal_(terminal), now_(now), lastFlush_(Clock::time_point::min()) {}

StandardOutput::~StandardOutput() { std::fflush(stream_); }

void StandardOutput::print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream_); }

void StandardOutput::flush() {
  if (terminal_) {
    std::fflush(stream_);
    return;
  }
  const Clock::time_point now = now_();
  if (lastFlush_ != Clock::time_point::min() && now - lastFlush_ < FLUSH_INTERVAL) return;
  std::fflush(stream_);
  lastFlush_ = now;
}
