// File replacement: choosing what a path names, the temporary file beside it, checked writes,
// and the flush and rename that complete it.
#include "base/file_replacement.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>

#include "base/stop_signals.h"

namespace {

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Where the bytes go. A regular file, or a name that holds nothing yet, is replaced by renaming a
// complete temporary file over it; anything else that exists (a device, a FIFO) is written in
// place.
struct Target {
  bool replace = false;
  std::string path;        // the file to replace, links resolved, or the path to write in place
  mode_t mode = 0;         // permission bits for the replacement
  bool keepOwner = false;  // a file is replaced: its owner and group go to the new one
  uid_t owner = 0;
  gid_t group = 0;
};

// Every failure to write names the path as given.
Status cannotWrite(const std::string& path, int errorNumber) { return posixError("cannot write " + path, errorNumber); }

// The name at the end of the chain of symbolic links that starts at `path`, when that name holds
// nothing yet.
Status followDanglingLinks(const std::string& path, std::string& end) {
  std::string at = path;
  for (int hop = 0; hop < 40; ++hop) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(at.c_str(), target, sizeof target);
    if (length < 0) {
      if (errno != EINVAL && errno != ENOENT) return cannotWrite(path, errno);
      end = at;  // not a link, or nothing at all: the name the chain ends at
      return Status::ok();
    }
    const std::string next(target, static_cast<std::size_t>(length));
    at = next[0] == '/' ? next : folderOf(at) + "/" + next;
  }
  return cannotWrite(path, ELOOP);
}

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// What `path` names, or why it is not to be written.
Status chooseTarget(const std::string& path, Target& target) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      target = Target{false, path};
      return Status::ok();
    }
    // A file the process may not write is not replaced, though its folder would allow it; a
    // file with no write permission at all counts as such even for root. access() says why
    // (a read-only file system is not a permission).
    if (::access(path.c_str(), W_OK) != 0) return cannotWrite(path, errno);
    if ((info.st_mode & 0222) == 0) return cannotWrite(path, EACCES);
    target = Target{true, path, static_cast<mode_t>(info.st_mode & 07777), true, info.st_uid, info.st_gid};
    // Through a symbolic link, replace the file it names and keep the link.
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
      if (!resolved) return cannotWrite(path, errno);
      target.path = resolved.get();
    }
    return Status::ok();
  }
  if (errno != ENOENT) return cannotWrite(path, errno);
  // Nothing there yet, or a link to nothing: create the name the link chain ends at.
  std::string end;
  if (Status found = followDanglingLinks(path, end); !found.isOk()) return found;
  target = Target{true, end, newFileMode()};
  return Status::ok();
}

}  // namespace

void removeTemporaryFileOnStopSignals() { handleStopSignals(); }

OutputFile::~OutputFile() { abandon(); }

Status OutputFile::open(const std::string& path) {
  name_ = path;
  Target target;
  if (Status chosen = chooseTarget(path, target); !chosen.isOk()) {
    failure_ = std::move(chosen);
    return failure_;
  }
  if (!target.replace) {
    fd_ = ::open(target.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) return fail(errno);
    ownsFd_ = true;
    return Status::ok();
  }

  const std::string folder = folderOf(target.path);
  std::string pattern = folder + "/.kestrow-XXXXXX";
  {
    StopSignalsBlocked blocked;
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) {
      const int error = errno;
      failure_ = posixError("cannot write " + name_ + ": cannot create a file in the folder " + folder, error);
      return failure_;
    }
    ownsFd_ = true;
    temporaryPath_ = pattern;
    armTemporaryFile(temporaryPath_);
  }
  ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
  replacedPath_ = target.path;
  // The owner first: changing it may clear the set-user-ID bits that the mode then restores.
  // Only a privileged process may give a file away; otherwise the new file stays its own.
  if (target.keepOwner && ::fchown(fd_, target.owner, target.group) != 0 && errno != EPERM) return fail(errno);
  if (::fchmod(fd_, target.mode) != 0) return fail(errno);
  return Status::ok();
}

void OutputFile::useDescriptor(int fd, std::string name) {
  name_ = std::move(name);
  fd_ = fd;
}

Status OutputFile::write(std::span<const std::uint8_t> bytes) {
  iovec piece{const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
  return writeGathered(&piece, 1);
}

Status OutputFile::writeGathered(iovec* pieces, int count) {
  if (!failure_.isOk()) return failure_;
  while (count > 0) {
    const ssize_t done = ::writev(fd_, pieces, count);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return fail(done < 0 ? errno : EIO);
    // A short write: skip what went out and go on from there.
    auto written = static_cast<std::size_t>(done);
    for (; count > 0 && written >= pieces->iov_len; --count, ++pieces) written -= pieces->iov_len;
    if (count > 0) {
      pieces->iov_base = static_cast<std::uint8_t*>(pieces->iov_base) + written;
      pieces->iov_len -= written;
    }
  }
  return Status::ok();
}

Status OutputFile::commit() {
  if (!failure_.isOk()) return failure_;
  if (temporaryPath_.empty()) {
    // In place: a file opened here is closed here; a descriptor stays open.
    const bool closed = !ownsFd_ || ::close(fd_) == 0;
    ownsFd_ = false;
    fd_ = -1;
    return closed ? Status::ok() : fail(errno);
  }
  if (::fsync(fd_) != 0) return fail(errno);
  const int closed = ::close(fd_);
  ownsFd_ = false;
  fd_ = -1;
  if (closed != 0) return fail(errno);
  {
    StopSignalsBlocked blocked;
    // A stop signal that came since the close is found here, before the rename: the temporary
    // file goes, the old file stays, and the signal ends the process when unblocked. From the
    // rename on, the handler lets the program complete.
    if (blocked.stopSignalPending()) return fail(EINTR);
    if (::rename(temporaryPath_.c_str(), replacedPath_.c_str()) != 0) return fail(errno);
    disarmTemporaryFile(true);
    temporaryPath_.clear();
  }
  const int folderFd = ::open(folderOf(replacedPath_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);  // best effort: some file systems refuse to sync a folder
    ::close(folderFd);
  }
  return Status::ok();
}

Status OutputFile::fail(int errorNumber) {
  failure_ = cannotWrite(name_, errorNumber);
  abandon();
  return failure_;
}

void OutputFile::abandon() {
  if (ownsFd_) ::close(fd_);
  ownsFd_ = false;
  fd_ = -1;
  if (temporaryPath_.empty()) return;
  StopSignalsBlocked blocked;
  ::unlink(temporaryPath_.c_str());
  disarmTemporaryFile(false);
  temporaryPath_.clear();
}
