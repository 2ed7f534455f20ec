// Standard output as a message sink, flushing as a terminal or a pipe needs.
#pragma once
#include <chrono>
#include <cstdio>

#include "base/message_sink.h"
#include "base/status.h"

// On a terminal every flush goes out at once, so each progress line shows as its glyph is read.
// Anywhere else (a file, a pipe) flushes go out at most every FLUSH_INTERVAL: whoever reads the
// pipe still sees progress as it happens, and a font of thousands of glyphs costs a handful of
// writes instead of one per glyph. The bytes are the same either way.
class StandardOutput : public MessageSink {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration FLUSH_INTERVAL = std::chrono::milliseconds(100);

  // `now` is replaceable for tests.
  StandardOutput(std::FILE* stream, bool terminal, Clock::time_point (*now)() = &Clock::now);
  ~StandardOutput() override;

  void print(std::string_view text) override;
  void flush() override;

  // Pushes out everything printed: ok when every byte reached the stream's file, else the first
  // failure, "cannot write standard output: <reason>" (or standard error).
  Status finish();

 private:
  void pushOut();

  std::FILE* stream_;
  bool terminal_;
  Clock::time_point (*now_)();
  Clock::time_point lastFlush_;
  int error_ = 0;
};
