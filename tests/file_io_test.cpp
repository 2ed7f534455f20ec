// Reading with retries and a bound, and file identity.
#include "base/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace {

std::atomic<int> interruptions{0};
void countInterruption(int) { ++interruptions; }

// A pipe whose ends close with it.
struct Pipe {
  Pipe() { EXPECT_EQ(::pipe(ends), 0); }
  ~Pipe() {
    closeWriteEnd();
    ::close(ends[0]);
  }
  void closeWriteEnd() {
    if (ends[1] >= 0) ::close(ends[1]);
    ends[1] = -1;
  }
  int readEnd() const { return ends[0]; }
  int writeEnd() const { return ends[1]; }
  int ends[2] = {-1, -1};
};

std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A read blocked on an empty pipe is interrupted by a signal whose handler does not ask for
// restarted calls; the bytes that come afterwards, a few at a time, are all read.
TEST(FileIo, ReadFullyGoesOnAfterASignalAndShortReads) {
  struct sigaction action {}, before {};
  action.sa_handler = countInterruption;  // no SA_RESTART: read() fails with EINTR
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &before), 0);
  interruptions = 0;
  Pipe pipe;
  const pthread_t reader = ::pthread_self();
  std::thread writer([&] {
    // The reader is blocked by then: each signal interrupts its read.
    for (int i = 0; i < 3; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ::pthread_kill(reader, SIGUSR1);
    }
    for (const char* piece : {"ab", "cde", "f"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      EXPECT_EQ(::write(pipe.writeEnd(), piece, std::strlen(piece)), static_cast<ssize_t>(std::strlen(piece)));
    }
    pipe.closeWriteEnd();
  });
  char into[16] = {};
  const ReadResult got = readFully(pipe.readEnd(), into, sizeof into);
  writer.join();
  ::sigaction(SIGUSR1, &before, nullptr);
  EXPECT_GE(interruptions.load(), 1);
  EXPECT_EQ(got.error, 0);
  EXPECT_EQ(std::string(into, got.size), "abcdef");
}

TEST(FileIo, ReadSomeGivesWhatHasComeAndZeroAtTheEnd) {
  Pipe pipe;
  ASSERT_EQ(::write(pipe.writeEnd(), "abc", 3), 3);
  char into[16];
  ReadResult got = readSome(pipe.readEnd(), into, sizeof into);
  EXPECT_EQ(got.error, 0);
  EXPECT_EQ(std::string(into, got.size), "abc");
  pipe.closeWriteEnd();
  got = readSome(pipe.readEnd(), into, sizeof into);
  EXPECT_EQ(got.size, 0u);
  EXPECT_EQ(got.error, 0);
}

TEST(FileIo, AFailedReadGivesItsErrno) {
  TempDir dir;
  const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  char into[4];
  EXPECT_EQ(readFully(folder, into, sizeof into).error, EISDIR);
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(readBounded(folder, bytes, 100).error, EISDIR);
  ::close(folder);
}

// Sizes around the bound, small and past the 1 MiB a read takes at a time, from a file and from
// a pipe that delivers in pieces; bytes already held count toward the bound.
TEST(FileIo, ReadBoundedKeepsUpToTheBoundAndSaysWhenThereWasMore) {
  struct Case {
    std::size_t held, size, most;
    bool more;
  };
  constexpr std::size_t MIB = std::size_t{1} << 20;
  const Case cases[] = {
      {0, 0, 0, false},        {0, 1, 0, true},          {0, 9, 10, false},           {0, 10, 10, false},
      {0, 11, 10, true},       {4, 6, 10, false},        {4, 7, 10, true},            {12, 0, 10, true},
      {0, MIB + 5, MIB + 5, false}, {0, MIB + 6, MIB + 5, true}, {3, 2 * MIB, 3 * MIB, false}};
  TempDir dir;
  for (const Case& c : cases) {
    std::string all(c.held + c.size, '\0');
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char>('a' + i * 7 % 26);
    const std::string expected = all.substr(0, std::min(all.size(), c.most));
    const std::vector<std::uint8_t> held(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.held));
    const std::string label = std::to_string(c.held) + "+" + std::to_string(c.size) + " of " + std::to_string(c.most);

    writeFileBytes(dir.file("input"), all.substr(c.held));
    const int file = ::open(dir.file("input").c_str(), O_RDONLY);
    ASSERT_GE(file, 0);
    std::vector<std::uint8_t> bytes = held;
    BoundedRead read = readBounded(file, bytes, c.most);
    ::close(file);
    EXPECT_EQ(read.error, 0) << label;
    EXPECT_EQ(read.more, c.more) << label;
    EXPECT_EQ(text(bytes), expected) << label;

    // Told the file's size, as fstat gives it: one buffer, sized for what it keeps and the byte
    // that tells the end (a font's, from 2 MiB aligned for huge pages). Told a wrong one (the file
    // grew or shrank since), the same bytes.
    const std::size_t whole = c.held + c.size;
    for (const std::size_t told : {whole, whole / 2, whole + 5}) {
      const int sized = ::open(dir.file("input").c_str(), O_RDONLY);
      ASSERT_GE(sized, 0);
      FileBytes into(held.begin(), held.end());
      read = readBounded(sized, into, c.most, told);
      ::close(sized);
      const std::string toldLabel = label + " told " + std::to_string(told);
      EXPECT_EQ(read.error, 0) << toldLabel;
      EXPECT_EQ(read.more, c.more) << toldLabel;
      EXPECT_EQ(std::string(into.begin(), into.end()), expected) << toldLabel;
      if (told == whole && c.held < c.most) {
        EXPECT_LE(into.capacity(), std::min(whole, c.most) + 1) << toldLabel;
      }
    }

    Pipe pipe;
    std::thread writer([&] {
      const std::string rest = all.substr(c.held);
      for (std::size_t at = 0; at < rest.size();) {
        const std::size_t piece = std::min<std::size_t>(rest.size() - at, 4093);
        const ssize_t done = ::write(pipe.writeEnd(), rest.data() + at, piece);
        ASSERT_GT(done, 0);
        at += static_cast<std::size_t>(done);
      }
      pipe.closeWriteEnd();
    });
    bytes = held;
    read = readBounded(pipe.readEnd(), bytes, c.most);
    // The reader stops at the bound: the rest is drained so that the writer can finish.
    char rest[4096];
    while (readSome(pipe.readEnd(), rest, sizeof rest).size > 0) {
    }
    writer.join();
    EXPECT_EQ(read.error, 0) << label << " (pipe)";
    EXPECT_EQ(read.more, c.more) << label << " (pipe)";
    EXPECT_EQ(text(bytes), expected) << label << " (pipe)";
  }
}

// Grown chunk by chunk up to its bound, a buffer doubles, then takes the bound at once: it never
// holds more than the bound, and reallocates a few times, not once a chunk.
TEST(FileIo, GrownCapacityDoublesThenTakesTheBound) {
  for (const std::size_t most : {std::size_t{1000}, std::size_t{1} << 20, (std::size_t{512} << 20) + 1}) {
    std::size_t capacity = 0, growths = 0;
    const std::size_t chunk = std::max<std::size_t>(most / 300, 1);
    for (std::size_t size = 0; size < most;) {
      const std::size_t needed = std::min(size + chunk, most);
      if (needed > capacity) {
        const std::size_t grown = grownCapacity(capacity, needed, most);
        EXPECT_GE(grown, needed);
        EXPECT_LE(grown, most);
        EXPECT_TRUE(grown == most || grown == std::max(needed, 2 * capacity)) << grown << " of " << most;
        capacity = grown;
        ++growths;
      }
      size = needed;
    }
    EXPECT_EQ(capacity, most);
    EXPECT_LE(growths, 10u) << most;
  }
}

TEST(FileIo, SameFileByDeviceAndInode) {
  TempDir dir;
  writeFileBytes(dir.file("font"), "same bytes");
  writeFileBytes(dir.file("copy"), "same bytes");
  ASSERT_EQ(::link(dir.file("font").c_str(), dir.file("hard").c_str()), 0);
  ASSERT_EQ(::symlink("font", dir.file("soft").c_str()), 0);
  struct Case {
    std::string a, b;
    bool same;
  };
  const Case cases[] = {
      {dir.file("font"), dir.file("font"), true},
      {dir.file("font"), dir.file("hard"), true},
      {dir.file("font"), dir.file("soft"), true},
      {dir.file("font"), dir.path() + "/./font", true},
      {dir.file("font"), dir.file("copy"), false},
      {dir.file("font"), dir.file("missing"), false},
      {dir.file("missing"), dir.file("missing"), true},  // nothing there yet: the same name
      {dir.file("missing"), dir.file("other"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(sameFile(c.a, c.b), c.same) << c.a << " and " << c.b;

  const int open = ::open(dir.file("font").c_str(), O_RDONLY);
  ASSERT_GE(open, 0);
  EXPECT_TRUE(namesOpenFile(dir.file("hard"), open));
  EXPECT_TRUE(namesOpenFile(dir.file("font"), open));
  EXPECT_FALSE(namesOpenFile(dir.file("copy"), open));
  EXPECT_FALSE(namesOpenFile(dir.file("missing"), open));
  ::close(open);
}

}  // namespace
