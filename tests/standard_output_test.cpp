// Standard output's flushes: every one on a terminal, paced anywhere else.
#include "base/standard_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

StandardOutput::Clock::time_point fakeNow;
StandardOutput::Clock::time_point readFakeClock() { return fakeNow; }

// A stream whose flushed bytes can be read back from the other end of a pipe.
class PipeStream {
 public:
  PipeStream() {
    if (pipe(ends_) == 0) {
      fcntl(ends_[0], F_SETFL, O_NONBLOCK);
      stream_ = fdopen(ends_[1], "w");
      setvbuf(stream_, nullptr, _IOFBF, 1 << 16);
    }
  }
  ~PipeStream() {
    if (stream_) std::fclose(stream_);
    close(ends_[0]);
  }
  std::FILE* stream() const { return stream_; }
  // What has reached the pipe so far.
  std::string arrived() {
    char chunk[4096];
    for (ssize_t got; (got = read(ends_[0], chunk, sizeof chunk)) > 0;) arrived_.append(chunk, static_cast<std::size_t>(got));
    return arrived_;
  }

 private:
  int ends_[2] = {-1, -1};
  std::FILE* stream_ = nullptr;
  std::string arrived_;
};

TEST(StandardOutput, OnATerminalEveryFlushGoesOut) {
  PipeStream pipe;
  StandardOutput out(pipe.stream(), true, &readFakeClock);
  out.print("8140                \r");
  out.flush();
  EXPECT_EQ(pipe.arrived(), "8140                \r");
  out.print("8141                \r");
  out.flush();
  EXPECT_EQ(pipe.arrived(), "8140                \r8141                \r");
}

TEST(StandardOutput, ElsewhereFlushesArePacedAndNothingIsLost) {
  PipeStream pipe;
  {
    StandardOutput out(pipe.stream(), false, &readFakeClock);
    out.print("a");
    out.flush();  // the first goes out
    EXPECT_EQ(pipe.arrived(), "a");
    fakeNow += StandardOutput::FLUSH_INTERVAL / 2;
    out.print("b");
    out.flush();  // too soon: held back
    EXPECT_EQ(pipe.arrived(), "a");
    fakeNow += StandardOutput::FLUSH_INTERVAL;
    out.print("c");
    out.flush();
    EXPECT_EQ(pipe.arrived(), "abc");
    out.print("d");
  }
  EXPECT_EQ(pipe.arrived(), "abcd");  // the rest goes out at the end
}

}  // namespace
