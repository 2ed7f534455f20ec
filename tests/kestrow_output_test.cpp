// The converter's output as a process sees it: signals, standard streams, links, owners and
// folders. Nothing half-written is ever left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "font_oracle.h"
#include "test_support.h"

namespace {

const std::string KESTROW = KESTROW_PATH;

// `count` glyphs of a `size` x `size` cell in consecutive JIS cells, each row "ff".
std::string fontOf(int size, int count) {
  const std::string box = std::to_string(size) + " " + std::to_string(size);
  std::string text = "STARTFONT 2.1\nFONTBOUNDINGBOX " + box + " 0 0\nCHARS " + std::to_string(count) + "\n";
  std::string rows;
  for (int r = 0; r < size; ++r) rows += "ff\n";
  for (int i = 0; i < count; ++i) {
    const int jis = (0x21 + i / 94) << 8 | (0x21 + i % 94);
    text += "STARTCHAR c\nENCODING " + std::to_string(jis) + "\nBBX " + box + " 0 0\nBITMAP\n" + rows + "ENDCHAR\n";
  }
  return text + "ENDFONT\n";
}

// The file a conversion of `font` writes, made in a folder of its own.
std::string convertedBytes(const std::string& font) {
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), font);
  EXPECT_EQ(runProcess({KESTROW, "in.bdf", "out.fnt"}, {dir.path()}).status, 0);
  return readFileBytes(dir.file("out.fnt"));
}

// Each signal that asks a program to stop, sent while the temporary file is being written: the
// program removes it and dies of that signal; the file it was to replace is as it was.
TEST(KestrowOutput, StopSignalsDuringTheWriteLeaveNoTemporaryFile) {
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), fontOf(255, 3000));  // 24 MB to write
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    writeFileBytes(dir.file("out.fnt"), "precious");
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir.path().c_str(), IN_CREATE), 0);
    const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t child = startProcess({KESTROW, "in.bdf", "out.fnt"}, dir.path(), nothing);
    ::close(nothing);
    // The first file created in the folder is the temporary one: stop the program there.
    alignas(inotify_event) char events[4096];
    ASSERT_GT(read(watch, events, sizeof events), 0);
    ASSERT_EQ(kill(child, signalNumber), 0);
    EXPECT_EQ(waitForProcess(child), 128 + signalNumber) << strsignal(signalNumber);
    ::close(watch);
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"in.bdf", "out.fnt"})) << strsignal(signalNumber);
    EXPECT_EQ(readFileBytes(dir.file("out.fnt")), "precious") << strsignal(signalNumber);
  }
}

// `kestrow in out | head -1`: a reader of the messages that goes away does not stop the conversion.
TEST(KestrowOutput, ClosedStandardOutputNeverStopsTheConversion) {
  TempDir dir;
  const std::string font = fontOf(16, 500);
  writeFileBytes(dir.file("in.bdf"), font);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ::close(ends[0]);  // nobody reads: every message fails with EPIPE
  const pid_t child = startProcess({KESTROW, "in.bdf", "out.fnt"}, dir.path(), ends[1]);
  ::close(ends[1]);
  EXPECT_EQ(waitForProcess(child), 0);
  EXPECT_EQ(readFileBytes(dir.file("out.fnt")), convertedBytes(font));
}

TEST(KestrowOutput, DashReadsStandardInputAndWritesStandardOutput) {
  TempDir dir;
  const std::string font = fontOf(16, 3);
  writeFileBytes(dir.file("in.bdf"), font);
  const ProcessResult both = runProcess({"/bin/sh", "-c", "'" + KESTROW + "' - - < in.bdf"}, {dir.path()});
  EXPECT_EQ(both.status, 0);
  EXPECT_TRUE(both.out == convertedBytes(font));
  // The font took standard output, so the messages went to standard error.
  EXPECT_EQ(both.err, "16x16\n8140                \r8141                \r8142                \r\ntable:1\n");

  const ProcessResult in = runProcess({"/bin/sh", "-c", "'" + KESTROW + "' - out.fnt < in.bdf"}, {dir.path()});
  EXPECT_EQ(in.status, 0);
  EXPECT_EQ(in.out, both.err);
  EXPECT_TRUE(readFileBytes(dir.file("out.fnt")) == both.out);
}

// Standard output is a pipe here: the font goes down it, alone.
TEST(KestrowOutput, DevStdoutIntoAPipeCarriesTheFontAndNothingElse) {
  TempDir dir;
  const std::string font = fontOf(16, 200);
  writeFileBytes(dir.file("in.bdf"), font);
  const ProcessResult result = runProcess({KESTROW, "in.bdf", "/dev/stdout"}, {dir.path()});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.out == convertedBytes(font));
  EXPECT_EQ(result.err.substr(0, 6), "16x16\n");
  EXPECT_EQ(parseFontxFile(result.out).problem, "");
}

// Two runs at once through a link to a file that does not exist yet: the link stays, and the
// file it names is whole, one run's or the other's.
TEST(KestrowOutput, DanglingLinkGetsAWholeFileEvenFromTwoRunsAtOnce) {
  TempDir dir;
  const std::string fontA = fontOf(64, 300), fontB = fontOf(64, 200);
  writeFileBytes(dir.file("a.bdf"), fontA);
  writeFileBytes(dir.file("b.bdf"), fontB);
  const std::string fileA = convertedBytes(fontA), fileB = convertedBytes(fontB);
  ASSERT_EQ(symlink("real.fnt", dir.file("link.fnt").c_str()), 0);
  for (int round = 0; round < 10; ++round) {
    ::unlink(dir.file("real.fnt").c_str());
    const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t a = startProcess({KESTROW, "a.bdf", "link.fnt"}, dir.path(), nothing);
    const pid_t b = startProcess({KESTROW, "b.bdf", "link.fnt"}, dir.path(), nothing);
    ::close(nothing);
    EXPECT_EQ(waitForProcess(a), 0);
    EXPECT_EQ(waitForProcess(b), 0);
    struct stat link {};
    ASSERT_EQ(lstat(dir.file("link.fnt").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    const std::string written = readFileBytes(dir.file("real.fnt"));
    EXPECT_TRUE(written == fileA || written == fileB) << "round " << round << ": " << written.size() << " bytes";
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"a.bdf", "b.bdf", "link.fnt", "real.fnt"}));
  }
}

TEST(KestrowOutput, ReplacedFileKeepsItsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), fontOf(16, 3));
  writeFileBytes(dir.file("out.fnt"), "someone's");
  ASSERT_EQ(chown(dir.file("out.fnt").c_str(), 65534, 65534), 0);
  ASSERT_EQ(runProcess({KESTROW, "in.bdf", "out.fnt"}, {dir.path()}).status, 0);
  struct stat info {};
  ASSERT_EQ(stat(dir.file("out.fnt").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_NE(readFileBytes(dir.file("out.fnt")), "someone's");
}

// The file may be written, its folder may not: the message names the folder.
TEST(KestrowOutput, ReadOnlyFolderIsNamedAsTheReason) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("ro").c_str(), 0755), 0);
  writeFileBytes(dir.file("in.bdf"), fontOf(16, 3));
  writeFileBytes(dir.file("ro/out.fnt"), "precious");
  ASSERT_EQ(chmod(dir.file("ro/out.fnt").c_str(), 0666), 0);
  ASSERT_EQ(chmod(dir.file("ro").c_str(), 0555), 0);
  ProcessOptions options;
  options.workingDir = dir.path();
  options.asNobody = true;  // root may write in any folder
  const ProcessResult result = runProcess({KESTROW, "in.bdf", "ro/out.fnt"}, options);
  ASSERT_EQ(chmod(dir.file("ro").c_str(), 0755), 0);
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out.substr(result.out.rfind("\ntable:")),
            "\ntable:1\ncannot write ro/out.fnt: cannot create a file in the folder ro: Permission denied\n");
  EXPECT_EQ(readFileBytes(dir.file("ro/out.fnt")), "precious");
  EXPECT_EQ(folderEntries(dir.file("ro")), std::vector<std::string>{"out.fnt"});
}

}  // namespace
