// File helpers for the tests.
#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  // Inserting the stream's buffer copies the whole file in one step; when the file did not open,
  // nothing is copied and the result stays empty.
  content << in.rdbuf();
  return content.str();
}

void writeFileBytes(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kestrow-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so the string must be writable; on failure path_ stays
  // empty and the destructor removes nothing.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

// Pipes, not files, carry the child's output: a file-size limit set for the child must not cut
// what it prints.
ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  ProcessResult result;
  // The pointers refer into argv's strings, which outlive execv; execv needs the closing null.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return result;

  const pid_t child = fork();
  if (child == 0) {
    // Status 125 marks a failure while preparing the child, 126 a program that execv could not
    // start.
    if (dup2(outPipe[1], 1) < 0 || dup2(errPipe[1], 2) < 0) _exit(125);
    close(outPipe[0]);
    close(errPipe[0]);
    // Standard input reads from /dev/null, so a child that reads it gets end of file at once.
    const int nothing = ::open("/dev/null", O_RDONLY);
    if (nothing < 0 || dup2(nothing, 0) < 0) _exit(125);
    if (!options.workingDir.empty() && chdir(options.workingDir.c_str()) != 0) _exit(125);
    if (options.fileSizeLimit >= 0) {
      // Soft and hard limits are equal, so the child cannot raise them.
      const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                         static_cast<rlim_t>(options.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    }
    if (options.memoryLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(options.memoryLimit), static_cast<rlim_t>(options.memoryLimit)};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(125);
    }
    // User and group nobody, for what root may do and others may not.
    if (options.asNobody && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
    // execv does not search PATH: argv[0] must be the program's path.
    execv(args[0], args.data());
    _exit(126);
  }
  // The parent drops its write ends; otherwise its reads would never see end of file.
  close(outPipe[1]);
  close(errPipe[1]);
  // Both pipes are polled together, so a child blocked on a full error pipe cannot stall a parent
  // waiting on standard output.
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0 && poll(fds, 2, -1) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[65536];
      const ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
      if (got > 0) {
        sinks[i]->append(chunk, static_cast<std::size_t>(got));
      } else {
        // A read of 0 (end of file) or an error closes that pipe; poll ignores the negative
        // descriptor, and the loop ends once both are closed.
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  // A child ended by a signal leaves status at -1.
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  return result;
}

std::vector<std::string> folderEntries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

pid_t startProcess(const std::vector<std::string>& argv, const std::string& workingDir, int outputFd) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The parent gets the child's pid at once, or -1 when fork fails; the child must be reaped with
  // waitForProcess.
  const pid_t child = fork();
  if (child == 0) {
    // Opened read-write, one descriptor serves both standard input and standard error.
    const int nothing = ::open("/dev/null", O_RDWR);
    if (nothing < 0 || dup2(nothing, 0) < 0 || dup2(nothing, 2) < 0 || dup2(outputFd, 1) < 0) _exit(125);
    if (!workingDir.empty() && chdir(workingDir.c_str()) != 0) _exit(125);
    // A clean slate: a test runner started in the background may have these ignored. No core
    // file from SIGQUIT either: it would land in the folder under test.
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) signal(s, SIG_DFL);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    execv(args[0], args.data());
    _exit(126);
  }
  return child;
}

int waitForProcess(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child killed by SIGTERM (15) gives 143.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

bool haveProgram(const std::string& name) {
  // command -v exits with 0 only when the shell finds the name.
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

bool haveFile(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // Searching resumes past the inserted text, so a `to` that contains `from` is not replaced
  // again: replaced("aa", "a", "ab") gives "abab".
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

Converted convertWith(const std::string& program, const std::vector<std::string>& options, const std::string& input,
                      const std::string& output) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(input);
  argv.push_back(output);
  const ProcessResult result = runProcess(argv);
  // The input path becomes F so messages compare the same whatever temporary folder holds it; the
  // output file is read even on failure, and is empty when never written.
  return {result.status, replaced(result.out, input, "F"), readFileBytes(output)};
}

namespace {
const std::string PYTHON = "/usr/bin/python3";  // Debian's, where its python3-fonttools is
}  // namespace

bool haveFontTools() { return runProcess({PYTHON, "-c", "import fontTools.fontBuilder"}).status == 0; }

bool runPython(const std::string& program, const std::string& workingDir) {
  // The braces set only workingDir; the limits stay -1 and asNobody false.
  const ProcessResult result = runProcess({PYTHON, "-c", program}, {workingDir});
  if (result.status != 0) std::fprintf(stderr, "%s%s", result.out.c_str(), result.err.c_str());
  return result.status == 0;
}
