// File replacement: what a path names and how it is written, and the messages of each failure.
// The gathered writes: gathered_output_test.cpp.
#include "base/file_replacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace {

std::span<const std::uint8_t> spanOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Opens `path`, writes `content` and commits: the first failure, or ok.
Status replaceWith(const std::string& path, const std::string& content) {
  OutputFile output;
  if (const Status opened = output.open(path); !opened.isOk()) return opened;
  if (const Status written = output.write(spanOf(content)); !written.isOk()) return written;
  return output.commit();
}

mode_t modeOf(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

TEST(FileReplacement, ReplacesAFileKeepingItsPermissionsAndLinks) {
  TempDir dir;
  writeFileBytes(dir.file("real"), "old content");
  ASSERT_EQ(chmod(dir.file("real").c_str(), 0640), 0);
  ASSERT_EQ(symlink("real", dir.file("link").c_str()), 0);

  const Status replaced = replaceWith(dir.file("link"), "new");
  ASSERT_TRUE(replaced.isOk()) << replaced.message();
  EXPECT_TRUE(S_ISLNK(modeOf(dir.file("link"))));
  EXPECT_EQ(modeOf(dir.file("real")) & 07777, 0640u);
  EXPECT_EQ(readFileBytes(dir.file("real")), "new");
  EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"link", "real"}));
}

// A chain of links to a name that holds nothing yet: the file is made at the chain's end, in the
// folder the last link points into, and every link stays.
TEST(FileReplacement, DanglingChainOfLinksGetsItsFileAtTheEnd) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink("second", dir.file("first").c_str()), 0);
  ASSERT_EQ(symlink("sub/end", dir.file("second").c_str()), 0);
  const Status replaced = replaceWith(dir.file("first"), "made");
  ASSERT_TRUE(replaced.isOk()) << replaced.message();
  EXPECT_TRUE(S_ISLNK(modeOf(dir.file("first"))));
  EXPECT_TRUE(S_ISLNK(modeOf(dir.file("second"))));
  EXPECT_EQ(readFileBytes(dir.file("sub/end")), "made");
  EXPECT_EQ(folderEntries(dir.file("sub")), std::vector<std::string>{"end"});
}

TEST(FileReplacement, NewFileGetsTheUsualPermissions) {
  TempDir dir;
  const mode_t old = umask(022);
  const Status written = replaceWith(dir.file("new"), "x");
  umask(old);
  ASSERT_TRUE(written.isOk()) << written.message();
  EXPECT_EQ(modeOf(dir.file("new")) & 07777, 0644u);
}

// Until commit(), the file at the path is the old one; without it, nothing is left behind.
TEST(FileReplacement, NothingChangesBeforeTheCommitAndNothingStaysWithoutIt) {
  TempDir dir;
  writeFileBytes(dir.file("out"), "old");
  {
    OutputFile output;
    ASSERT_TRUE(output.open(dir.file("out")).isOk());
    ASSERT_TRUE(output.write(spanOf("new")).isOk());
    EXPECT_EQ(readFileBytes(dir.file("out")), "old");
    EXPECT_EQ(folderEntries(dir.path()).size(), 2u);  // the old file and the temporary one
  }
  EXPECT_EQ(readFileBytes(dir.file("out")), "old");
  EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"out"});
}

TEST(FileReplacement, EachFailureSaysWhatAndLeavesTheOldFile) {
  TempDir dir;
  writeFileBytes(dir.file("read-only"), "old");
  ASSERT_EQ(chmod(dir.file("read-only").c_str(), 0444), 0);
  ASSERT_EQ(symlink("loop", dir.file("loop").c_str()), 0);
  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {dir.file("missing/out"), "cannot write " + dir.file("missing/out") + ": cannot create a file in the folder " +
                                    dir.file("missing") + ": No such file or directory"},
      {dir.path(), "cannot write " + dir.path() + ": Is a directory"},
      {"/dev/full", "cannot write /dev/full: No space left on device"},
      {dir.file("read-only"), "cannot write " + dir.file("read-only") + ": Permission denied"},
      {dir.file("loop"), "cannot write " + dir.file("loop") + ": Too many levels of symbolic links"},
  };
  for (const Case& c : cases) EXPECT_EQ(replaceWith(c.path, "new").message(), c.message);
  EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"loop", "read-only"}));
  EXPECT_EQ(readFileBytes(dir.file("read-only")), "old");
}

// A write that failed is never committed: commit() gives the first failure again, and the
// temporary file is gone.
TEST(FileReplacement, AFailedWriteIsNeverCommitted) {
  TempDir dir;
  writeFileBytes(dir.file("out"), "old");
  OutputFile output;
  ASSERT_TRUE(output.open(dir.file("out")).isOk());
  ::close(output.fd());  // every write now fails
  const std::string failure = "cannot write " + dir.file("out") + ": Bad file descriptor";
  EXPECT_EQ(output.write(spanOf("new")).message(), failure);
  EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"out"});
  EXPECT_EQ(output.commit().message(), failure);
  EXPECT_EQ(readFileBytes(dir.file("out")), "old");
}

// A FIFO is written in place, and so is a descriptor, which stays open.
TEST(FileReplacement, FifoAndDescriptorAreWrittenInPlace) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  std::string arrived;
  std::thread reader([&] { arrived = readFileBytes(dir.file("fifo")); });
  EXPECT_TRUE(replaceWith(dir.file("fifo"), "through the fifo").isOk());
  reader.join();
  EXPECT_EQ(arrived, "through the fifo");
  EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"fifo"});

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  OutputFile output;
  output.useDescriptor(ends[1], "the pipe");
  EXPECT_TRUE(output.write(spanOf("abc")).isOk());
  EXPECT_TRUE(output.commit().isOk());
  EXPECT_EQ(::write(ends[1], "d", 1), 1);  // still open
  ::close(ends[1]);
  char got[8] = {};
  EXPECT_EQ(::read(ends[0], got, sizeof got), 4);
  EXPECT_STREQ(got, "abcd");
  ::close(ends[0]);

  output.useDescriptor(ends[1], "the pipe");  // closed now
  EXPECT_EQ(output.write(spanOf("x")).message(), "cannot write the pipe: Bad file descriptor");
}

}  // namespace
