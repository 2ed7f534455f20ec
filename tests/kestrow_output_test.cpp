// The converter's output as a process sees it: signals, standard streams, links, owners and
// folders. Nothing half-written is ever left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "job/exit_status.h"
#include "font_oracle.h"
#include "test_fonts.h"
#include "test_support.h"

namespace {

const std::string KESTROW = KESTROW_PATH;
const std::string USAGE = "kestrow <in> <out>\n";

// A test's own time limit, well within ctest's: a wait on a child that misbehaves gives up at it,
// and the test fails instead of hanging.
class Deadline {
 public:
  Deadline() : end_(std::chrono::steady_clock::now() + std::chrono::seconds(60)) {}
  int millisecondsLeft() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
  }

 private:
  std::chrono::steady_clock::time_point end_;
};

// Waits for a started process as waitForProcess() does, at most until the deadline; then kills
// it and returns -1.
int waitWithin(const Deadline& deadline, pid_t pid) {
  while (true) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    if (done < 0 || deadline.millisecondsLeft() == 0) break;
    usleep(1000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// Watches a folder for inotify `events`.
class FolderWatch {
 public:
  FolderWatch(const std::string& folder, std::uint32_t events) : fd_(inotify_init1(IN_CLOEXEC)) {
    if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), events) < 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~FolderWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  // Waits, at most until the deadline, for an event on a name that begins with `prefix`.
  bool waitFor(const Deadline& deadline, const std::string& prefix) {
    alignas(inotify_event) char events[4096];
    pollfd ready{fd_, POLLIN, 0};
    while (poll(&ready, 1, deadline.millisecondsLeft()) == 1) {
      const ssize_t got = read(fd_, events, sizeof events);
      if (got <= 0) return false;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if (event->len > 0 && std::string(event->name).rfind(prefix, 0) == 0) return true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return false;
  }

 private:
  int fd_;
};

// The file a conversion of `font` writes, made in a folder of its own.
std::string convertedBytes(const std::string& font) {
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), font);
  EXPECT_EQ(runProcess({KESTROW, "in.bdf", "out.fnt"}, {dir.path()}).status, EXIT_WRITTEN);
  return readFileBytes(dir.file("out.fnt"));
}

// Each signal that asks a program to stop, sent while the temporary file is being written: the
// program removes it and dies of that signal; the file it was to replace is as it was.
TEST(KestrowOutput, StopSignalsDuringTheWriteLeaveNoTemporaryFile) {
  const Deadline deadline;
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), gridFont(3000, 255, "ff"));  // 24 MB to write
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    writeFileBytes(dir.file("out.fnt"), "precious");
    FolderWatch watch(dir.path(), IN_CREATE);
    ASSERT_TRUE(watch.ok());
    const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t child = startProcess({KESTROW, "in.bdf", "out.fnt"}, dir.path(), nothing);
    ::close(nothing);
    // The first file created in the folder is the temporary one: stop the program there.
    const bool created = watch.waitFor(deadline, "");
    if (created) kill(child, signalNumber);
    const int status = waitWithin(deadline, child);
    ASSERT_TRUE(created) << "no temporary file before the deadline; status " << status;
    ASSERT_EQ(status, 128 + signalNumber) << strsignal(signalNumber);
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"in.bdf", "out.fnt"})) << strsignal(signalNumber);
    EXPECT_EQ(readFileBytes(dir.file("out.fnt")), "precious") << strsignal(signalNumber);
  }
}

// A signal ignored when kestrow starts (SIGINT in a background job, SIGHUP under nohup) stays
// ignored: sent while the file is written, it neither stops the run nor loses the file.
TEST(KestrowOutput, ASignalIgnoredAtTheStartStaysIgnored) {
  const Deadline deadline;
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), gridFont(3000, 255, "ff"));  // 24 MB to write
  ASSERT_EQ(runProcess({KESTROW, "in.bdf", "undisturbed.fnt"}, {dir.path()}).status, EXIT_WRITTEN);
  const std::string undisturbed = readFileBytes(dir.file("undisturbed.fnt"));
  for (const auto& [signalNumber, name] : {std::pair{SIGINT, "INT"}, std::pair{SIGHUP, "HUP"}}) {
    ::unlink(dir.file("out.fnt").c_str());
    FolderWatch watch(dir.path(), IN_CREATE);
    ASSERT_TRUE(watch.ok());
    const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // The shell ignores the signal and then becomes kestrow, which inherits that.
    const pid_t child = startProcess(
        {"/bin/sh", "-c", std::string("trap '' ") + name + "; exec \"$0\" in.bdf out.fnt", KESTROW}, dir.path(), nothing);
    ::close(nothing);
    const bool created = watch.waitFor(deadline, "");
    if (created) kill(child, signalNumber);
    const int status = waitWithin(deadline, child);
    ASSERT_TRUE(created) << "no temporary file before the deadline; status " << status;
    EXPECT_EQ(status, 0) << strsignal(signalNumber);
    EXPECT_TRUE(readFileBytes(dir.file("out.fnt")) == undisturbed) << strsignal(signalNumber);
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"in.bdf", "out.fnt", "undisturbed.fnt"}))
        << strsignal(signalNumber);
  }
}

// A stop signal at the rename, many times over: sent as the temporary file is closed (just before
// the rename) or as the new name appears (the rename done). Either the run stops and the old file
// stays, or the run completes with status 0 and the new file; never a stop reported for a file
// that was replaced. A large old file makes the rename take a while.
TEST(KestrowOutput, AStopSignalAtTheRenameKeepsTheOldFileOrCompletesTheRun) {
  const Deadline deadline;
  TempDir dir;
  const std::string font = gridFont(3, 16, "ff");
  writeFileBytes(dir.file("in.bdf"), font);
  const std::string newFile = convertedBytes(font);
  const std::string oldFile(16 << 20, 'o');
  for (int round = 0; round < 40; ++round) {
    const bool afterRename = round % 2 == 1;
    writeFileBytes(dir.file("out.fnt"), oldFile);
    FolderWatch watch(dir.path(), afterRename ? IN_MOVED_TO : IN_CLOSE_WRITE);
    ASSERT_TRUE(watch.ok());
    const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t child = startProcess({KESTROW, "in.bdf", "out.fnt"}, dir.path(), nothing);
    ::close(nothing);
    const bool seen = watch.waitFor(deadline, afterRename ? "out.fnt" : ".kestrow-");
    if (seen) kill(child, SIGTERM);
    const int status = waitWithin(deadline, child);
    ASSERT_TRUE(seen) << "round " << round << ": no rename before the deadline; status " << status;
    struct stat info {};
    ASSERT_EQ(stat(dir.file("out.fnt").c_str(), &info), 0);
    if (afterRename || status == EXIT_WRITTEN) {
      EXPECT_EQ(status, EXIT_WRITTEN) << "round " << round;
      EXPECT_EQ(readFileBytes(dir.file("out.fnt")), newFile) << "round " << round;
    } else {
      EXPECT_EQ(status, 128 + SIGTERM) << "round " << round;
      EXPECT_EQ(static_cast<std::size_t>(info.st_size), oldFile.size()) << "round " << round;
    }
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"in.bdf", "out.fnt"})) << "round " << round;
  }
}

// LeakSanitizer cannot run under ptrace; in a sanitized build the other checks still do.
const std::string NO_LEAK_CHECK = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1";

// strace, when it is installed and may trace here (a container may forbid ptrace); else "".
std::string workingStrace() {
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= folders.size();) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, end - start) + "/strace";
    if (access(candidate.c_str(), X_OK) == 0)
      return runProcess({candidate, "-qq", "-o", "/dev/null", "/bin/true"}).status == 0 ? candidate : "";
    start = end + 1;
  }
  return "";
}

// A line of strace's output: `name(first, "path", ...) = result`.
struct TracedCall {
  std::string name;
  std::string firstArgument;
  std::vector<std::string> paths;  // the quoted arguments, in order
  std::string result;
};

TracedCall tracedCall(const std::string& line) {
  TracedCall call;
  const std::size_t open = line.find('('), equals = line.rfind(" = ");
  if (open == std::string::npos || equals == std::string::npos) return call;
  call.name = line.substr(0, open);
  call.firstArgument = line.substr(open + 1, line.find_first_of(",)", open) - open - 1);
  call.result = line.substr(equals + 3, line.find(' ', equals + 3) - equals - 3);
  for (std::size_t quote = line.find('"'); quote < equals; quote = line.find('"', quote + 1)) {
    const std::size_t end = line.find('"', quote + 1);
    call.paths.push_back(line.substr(quote + 1, end - quote - 1));
    quote = end;
  }
  return call;
}

// The system calls that make a replacement last, watched from outside (the program is static, so
// nothing can be slipped between it and the kernel): the temporary file is flushed to the disk
// before it is renamed over the old file, and the folder is flushed after.
TEST(KestrowOutput, TheTemporaryFileReachesTheDiskBeforeTheRenameAndTheFolderAfter) {
  const std::string strace = workingStrace();
  if (strace.empty()) GTEST_SKIP() << "strace is not installed (Debian: strace), or may not trace here";
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), gridFont(3, 16, "ff"));
  writeFileBytes(dir.file("out.fnt"), "old");
  const ProcessResult result =
      runProcess({strace, "-qq", "-E", NO_LEAK_CHECK, "-o", "trace.txt", "-e",
                  "trace=openat,open,fsync,fdatasync,rename,renameat,renameat2", KESTROW, "in.bdf", "out.fnt"},
                 {dir.path()});
  ASSERT_EQ(result.status, EXIT_WRITTEN) << result.err;
  // Each call as what it does to which file: the descriptors named by what they were opened on.
  std::map<std::string, std::string> fileOf;  // descriptor to what it was opened on
  std::vector<std::string> calls;
  std::istringstream trace(readFileBytes(dir.file("trace.txt")));
  for (std::string line; std::getline(trace, line);) {
    const TracedCall call = tracedCall(line);
    if (call.result == "-1" || (call.name.rfind("open", 0) == 0 && call.paths.at(0).front() == '/'))
      continue;  // failed, or the system's own files (under a sanitizer)
    if (call.name.rfind("open", 0) == 0) {
      fileOf[call.result] = call.paths[0].find("/.kestrow-") != std::string::npos ? "temporary"
                            : line.find("O_DIRECTORY") != std::string::npos    ? "folder " + call.paths[0]
                                                                               : call.paths[0];
      calls.push_back("open " + fileOf[call.result]);
    } else if (call.name == "fsync" || call.name == "fdatasync") {
      calls.push_back("flush " + fileOf[call.firstArgument]);
    } else if (call.name.rfind("rename", 0) == 0 && call.paths.size() == 2) {
      const bool temporary = call.paths[0].find("/.kestrow-") != std::string::npos;
      calls.push_back("rename " + (temporary ? std::string("temporary") : call.paths[0]) + " to " + call.paths[1]);
    }
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"open in.bdf", "open temporary", "flush temporary",
                                             "rename temporary to out.fnt", "open folder .", "flush folder ."}));
}

// A stop signal made pending at one exact system call by strace: as the stop signals are blocked
// for the rename (before it: the run stops, the temporary file is removed, the old file stays),
// and as the rename is entered (the run completes with status 0 and the new file).
TEST(KestrowOutput, AStopSignalBeforeTheRenameStopsTheRunAndOneDuringItDoesNot) {
  const std::string strace = workingStrace();
  if (strace.empty()) GTEST_SKIP() << "strace is not installed (Debian: strace), or may not trace here";
  TempDir dir;
  const std::string font = gridFont(3, 16, "ff");
  writeFileBytes(dir.file("in.bdf"), font);
  const std::string newFile = convertedBytes(font);
  // Which call to the signal mask blocks the signals for the rename: the one just before it.
  writeFileBytes(dir.file("out.fnt"), "old");
  ASSERT_EQ(runProcess({strace, "-qq", "-E", NO_LEAK_CHECK, "-o", "trace.txt", "-e", "trace=rt_sigprocmask,rename",
                        KESTROW, "in.bdf", "out.fnt"},
                       {dir.path()})
                .status,
            EXIT_WRITTEN);
  std::istringstream trace(readFileBytes(dir.file("trace.txt")));
  int masks = 0, blockForRename = 0;
  for (std::string line, previous; std::getline(trace, line); previous = line) {
    if (line.rfind("rt_sigprocmask(", 0) == 0) ++masks;
    if (line.rfind("rename(", 0) == 0 && previous.rfind("rt_sigprocmask(SIG_BLOCK, [HUP INT QUIT TERM]", 0) == 0)
      blockForRename = masks;
  }
  ASSERT_GT(blockForRename, 0) << readFileBytes(dir.file("trace.txt"));
  struct Case {
    std::string injection;
    int status;
    std::string file;
  };
  const Case cases[] = {
      {"inject=rt_sigprocmask:signal=TERM:when=" + std::to_string(blockForRename), 128 + SIGTERM, "old"},
      {"inject=rename:signal=TERM", EXIT_WRITTEN, newFile},
  };
  for (const Case& c : cases) {
    writeFileBytes(dir.file("out.fnt"), "old");
    // strace ends as its program did, by the same signal: the status as a shell sees it.
    const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t child = startProcess(
        {strace, "-qq", "-E", NO_LEAK_CHECK, "-o", "/dev/null", "-e", c.injection, KESTROW, "in.bdf", "out.fnt"},
        dir.path(), nothing);
    ::close(nothing);
    EXPECT_EQ(waitForProcess(child), c.status) << c.injection;
    EXPECT_EQ(readFileBytes(dir.file("out.fnt")), c.file) << c.injection;
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"in.bdf", "out.fnt", "trace.txt"})) << c.injection;
  }
}

// With the font going to standard output, a wrong option's message goes to standard error too:
// `kestrow ... - > out.fnt` never leaves text in out.fnt.
TEST(KestrowOutput, OptionErrorsGoToStandardErrorWhenTheFontGoesToStandardOutput) {
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), gridFont(1, 16, "ff"));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--charset", "utf8", "in.bdf", "-"}, "kestrow: --charset utf8: the character set is jis, unicode or single\n"},
      {{"--frob", "in.bdf", "/dev/stdout"}, "kestrow: unknown option --frob\n"},
      {{"--help=yes", "--name", "NINECHARS", "in.bdf", "-"}, "kestrow: --help takes no value\n"},
      {{"--only", "text", "--charset=single", "in.bdf", "-"},
       "kestrow: --only keeps double-byte characters: it does not go with --charset single\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{KESTROW};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProcessResult result = runProcess(argv, {dir.path()});
    EXPECT_EQ(result.status, EXIT_USAGE) << c.args[0];
    EXPECT_EQ(result.out, "") << c.args[0];
    EXPECT_EQ(result.err, c.message + USAGE) << c.args[0];
  }
}

// The help and the version are the output asked for: when they cannot be written, the run fails.
TEST(KestrowOutput, HelpAndVersionFailWhenStandardOutputCannotBeWritten) {
  struct Case {
    std::string command;
    std::string reason;
  };
  const Case cases[] = {
      {"--help > /dev/full", "No space left on device"},
      {"--version > /dev/full", "No space left on device"},
      {"--help >&-", "Bad file descriptor"},
      {"--version >&-", "Bad file descriptor"},
  };
  for (const Case& c : cases) {
    const ProcessResult result = runProcess({"/bin/sh", "-c", "'" + KESTROW + "' " + c.command});
    EXPECT_EQ(result.status, EXIT_STANDARD_OUTPUT_FAILED) << c.command;
    EXPECT_EQ(result.err, "kestrow: cannot write standard output: " + c.reason + "\n") << c.command;
  }
}

// `kestrow in out | head -1`: a reader of the messages that goes away does not stop the conversion.
TEST(KestrowOutput, ClosedStandardOutputNeverStopsTheConversion) {
  TempDir dir;
  const std::string font = gridFont(500, 16, "ff");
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
  const std::string font = gridFont(3, 16, "ff");
  writeFileBytes(dir.file("in.bdf"), font);
  const ProcessResult both = runProcess({"/bin/sh", "-c", "'" + KESTROW + "' - - < in.bdf"}, {dir.path()});
  EXPECT_EQ(both.status, EXIT_WRITTEN);
  EXPECT_TRUE(both.out == convertedBytes(font));
  // The font took standard output, so the messages went to standard error.
  EXPECT_EQ(both.err, "16x16\n8140                \r8141                \r8142                \r\ntable:1\n");

  const ProcessResult in = runProcess({"/bin/sh", "-c", "'" + KESTROW + "' - out.fnt < in.bdf"}, {dir.path()});
  EXPECT_EQ(in.status, EXIT_WRITTEN);
  EXPECT_EQ(in.out, both.err);
  EXPECT_TRUE(readFileBytes(dir.file("out.fnt")) == both.out);
}

// Standard output is a pipe here: the font goes down it, alone.
TEST(KestrowOutput, DevStdoutIntoAPipeCarriesTheFontAndNothingElse) {
  TempDir dir;
  const std::string font = gridFont(200, 16, "ff");
  writeFileBytes(dir.file("in.bdf"), font);
  const ProcessResult result = runProcess({KESTROW, "in.bdf", "/dev/stdout"}, {dir.path()});
  EXPECT_EQ(result.status, EXIT_WRITTEN);
  EXPECT_TRUE(result.out == convertedBytes(font));
  EXPECT_EQ(result.err.substr(0, 6), "16x16\n");
  EXPECT_EQ(parseFontxFile(result.out).problem, "");
}

// Two runs at once through a link to a file that does not exist yet: the link stays, and the
// file it names is whole, one run's or the other's.
TEST(KestrowOutput, DanglingLinkGetsAWholeFileEvenFromTwoRunsAtOnce) {
  TempDir dir;
  const std::string fontA = gridFont(300, 64, "ff"), fontB = gridFont(200, 64, "ff");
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

// A chain of dangling links that crosses folders, each link relative to its own folder:
// a/l1 -> ../b/l2 -> t names b/t, which is created; the links stay.
TEST(KestrowOutput, ADanglingLinkChainAcrossFoldersCreatesTheFileItEndsAt) {
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), gridFont(3, 16, "ff"));
  ASSERT_EQ(mkdir(dir.file("a").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("b").c_str(), 0755), 0);
  ASSERT_EQ(symlink("../b/l2", dir.file("a/l1").c_str()), 0);
  ASSERT_EQ(symlink("t", dir.file("b/l2").c_str()), 0);
  ASSERT_EQ(runProcess({KESTROW, "in.bdf", "a/l1"}, {dir.path()}).status, EXIT_WRITTEN);
  EXPECT_EQ(readFileBytes(dir.file("b/t")), convertedBytes(gridFont(3, 16, "ff")));
  EXPECT_EQ(folderEntries(dir.file("a")), std::vector<std::string>{"l1"});
  EXPECT_EQ(folderEntries(dir.file("b")), (std::vector<std::string>{"l2", "t"}));
}

// Not root: a file owned by root that the user may write (mode 666) is replaced, and the new
// file, which only root could give away, is the user's.
TEST(KestrowOutput, AUserReplacesAFileOfRootsThatTheUserMayWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "runs as root, to make the file root's and the run a user's";
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  writeFileBytes(dir.file("in.bdf"), gridFont(3, 16, "ff"));
  writeFileBytes(dir.file("out.fnt"), "root's");
  ASSERT_EQ(chmod(dir.file("out.fnt").c_str(), 0666), 0);
  ProcessOptions options;
  options.workingDir = dir.path();
  options.asNobody = true;
  if (runProcess({KESTROW, "--version"}, options).status != EXIT_WRITTEN)
    GTEST_SKIP() << "user nobody cannot run " << KESTROW << " from where it was built";
  const ProcessResult result = runProcess({KESTROW, "in.bdf", "out.fnt"}, options);
  EXPECT_EQ(result.status, EXIT_WRITTEN) << result.out;
  EXPECT_EQ(readFileBytes(dir.file("out.fnt")), convertedBytes(gridFont(3, 16, "ff")));
  struct stat info {};
  ASSERT_EQ(stat(dir.file("out.fnt").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0666u);
  EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"in.bdf", "out.fnt"}));
}

TEST(KestrowOutput, ReplacedFileKeepsItsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), gridFont(3, 16, "ff"));
  writeFileBytes(dir.file("out.fnt"), "someone's");
  ASSERT_EQ(chown(dir.file("out.fnt").c_str(), 65534, 65534), 0);
  ASSERT_EQ(runProcess({KESTROW, "in.bdf", "out.fnt"}, {dir.path()}).status, EXIT_WRITTEN);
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
  writeFileBytes(dir.file("in.bdf"), gridFont(3, 16, "ff"));
  writeFileBytes(dir.file("ro/out.fnt"), "precious");
  ASSERT_EQ(chmod(dir.file("ro/out.fnt").c_str(), 0666), 0);
  ASSERT_EQ(chmod(dir.file("ro").c_str(), 0555), 0);
  ProcessOptions options;
  options.workingDir = dir.path();
  options.asNobody = true;  // root may write in any folder
  // A build inside a folder only its owner may enter (as mktemp -d makes) is out of nobody's reach.
  if (runProcess({KESTROW, "--version"}, options).status != EXIT_WRITTEN) {
    ASSERT_EQ(chmod(dir.file("ro").c_str(), 0755), 0);
    GTEST_SKIP() << "user nobody cannot run " << KESTROW << " from where it was built";
  }
  const ProcessResult result = runProcess({KESTROW, "in.bdf", "ro/out.fnt"}, options);
  ASSERT_EQ(chmod(dir.file("ro").c_str(), 0755), 0);
  EXPECT_EQ(result.status, EXIT_OUTPUT_FAILED);
  EXPECT_EQ(result.out.substr(result.out.rfind("\ntable:")),
            "\ntable:1\ncannot write ro/out.fnt: cannot create a file in the folder ro: Permission denied\n");
  EXPECT_EQ(readFileBytes(dir.file("ro/out.fnt")), "precious");
  EXPECT_EQ(folderEntries(dir.file("ro")), std::vector<std::string>{"out.fnt"});
}

// A file on a read-only mount: the message gives that reason, not a permission. The mount is
// made in a user and mount namespace of its own (unshare), which needs no privilege on a kernel
// that allows such namespaces.
TEST(KestrowOutput, AFileOnAReadOnlyMountSaysSo) {
  if (!haveProgram("unshare") || runProcess({"/usr/bin/unshare", "-rm", "/bin/true"}).status != 0)
    GTEST_SKIP() << "this kernel gives no user and mount namespace (unshare -rm) to mount a read-only folder in";
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), gridFont(3, 16, "ff"));
  ASSERT_EQ(mkdir(dir.file("ro").c_str(), 0755), 0);
  const std::string script =
      "mount -t tmpfs tmpfs ro && printf precious >ro/out.fnt && mount -o remount,ro ro && "
      "\"$0\" in.bdf ro/out.fnt; status=$?; cat ro/out.fnt; exit $status";
  const ProcessResult result = runProcess({"/usr/bin/unshare", "-rm", "/bin/sh", "-c", script, KESTROW}, {dir.path()});
  EXPECT_EQ(result.status, EXIT_OUTPUT_FAILED) << result.err;
  EXPECT_NE(result.out.find("\ntable:1\ncannot write ro/out.fnt: Read-only file system\nprecious"), std::string::npos)
      << result.out;
}

}  // namespace
