// Temporary files, and their removal when the process is interrupted.
#include "base/temporary_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int FATAL_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The file a signal handler removes. Written only while the signals are blocked.
char pathToRemove[PATH_MAX];
volatile sig_atomic_t pathArmed = 0;

void removeAndDie(int signalNumber) {
  if (pathArmed) ::unlink(pathToRemove);
  // The signal is blocked while its handler runs: raised again with the default action, it
  // ends the process as soon as the handler returns.
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

// Blocks the fatal signals for its lifetime, so that the file and the handler's record of it
// change together.
class FatalSignalsBlocked {
 public:
  FatalSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : FATAL_SIGNALS) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~FatalSignalsBlocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

void arm(const std::string& path) {
  // A path too long for the record is not armed: the file is still removed on every other way out.
  if (path.size() >= sizeof pathToRemove) return;
  std::memcpy(pathToRemove, path.c_str(), path.size() + 1);
  pathArmed = 1;
}

}  // namespace

void removeTemporaryFileOnFatalSignals() {
  for (int s : FATAL_SIGNALS) {
    struct sigaction current {};
    if (sigaction(s, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = removeAndDie;
    sigemptyset(&action.sa_mask);
    for (int other : FATAL_SIGNALS) sigaddset(&action.sa_mask, other);
    sigaction(s, &action, nullptr);
  }
}

TemporaryFile::~TemporaryFile() { remove(); }

Status TemporaryFile::create(const std::string& folder) {
  std::string pattern = folder + "/.kestrow-XXXXXX";
  FatalSignalsBlocked blocked;
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0)
    return Status::error("cannot create a file in the folder " + folder + ": " + std::strerror(errno));
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  fd_ = fd;
  path_ = pattern;
  arm(path_);
  return Status::ok();
}

bool TemporaryFile::commit(const std::string& target) {
  bool done = ::fsync(fd_) == 0;
  int error = errno;
  if (::close(fd_) != 0 && done) {
    done = false;
    error = errno;
  }
  fd_ = -1;
  if (done) {
    FatalSignalsBlocked blocked;
    done = ::rename(path_.c_str(), target.c_str()) == 0;
    error = errno;
    if (done) {
      pathArmed = 0;
      path_.clear();
    }
  }
  if (!done) {
    errno = error;
    return false;
  }
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);  // best effort: some file systems refuse to sync a folder
    ::close(folderFd);
  }
  return true;
}

void TemporaryFile::remove() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (path_.empty()) return;
  FatalSignalsBlocked blocked;
  ::unlink(path_.c_str());
  pathArmed = 0;
  path_.clear();
}
