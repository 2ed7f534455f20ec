// The FONTX2 writer: composes the fixed parts, writes beside the target and renames, or writes in place.
#include "fontx/fontx_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "base/temporary_file.h"
#include "fontx/fontx_format.h"

namespace {

// Sends the file's pieces with writev(), many at a time, straight from where they lie: pieces
// that follow one another in memory go out as one, and glyph bitmaps are not copied. Only small
// pieces that stand apart (the glyphs of a layout by code, blank fillers) are gathered into a
// buffer first, as one piece of a system call costs more than copying a few dozen bytes.
// Remembers the first error.
class GatherOutput {
 public:
  explicit GatherOutput(int fd) : fd_(fd) {}

  bool put(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return true;
    const bool followsLast = data == sourceEnd_;
    sourceEnd_ = data + size;
    if (followsLast && count_ > 0 && !lastStaged_) {
      pieces_[count_ - 1].iov_len += size;
      return true;
    }
    if (size <= SMALL_PIECE && !followsLast) return stage(data, size);
    return addPiece(data, size, false);
  }

  bool drain() {
    iovec* next = pieces_;
    int left = count_;
    count_ = 0;
    stagingUsed_ = 0;
    lastStaged_ = false;
    while (left > 0) {
      const ssize_t done = ::writev(fd_, next, left);
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) {
        error_ = done < 0 ? errno : EIO;
        return false;
      }
      // A short write: skip what went out and go on from there.
      auto written = static_cast<std::size_t>(done);
      for (; left > 0 && written >= next->iov_len; --left, ++next) written -= next->iov_len;
      if (left > 0) {
        next->iov_base = static_cast<std::uint8_t*>(next->iov_base) + written;
        next->iov_len -= written;
      }
    }
    return true;
  }

  int error() const { return error_; }

 private:
  static constexpr std::size_t SMALL_PIECE = 512;

  bool stage(const std::uint8_t* data, std::size_t size) {
    if ((count_ == BATCH || stagingUsed_ + size > sizeof staging_) && !drain()) return false;
    std::uint8_t* copy = staging_ + stagingUsed_;
    std::memcpy(copy, data, size);
    stagingUsed_ += size;
    if (count_ > 0 && lastStaged_) {
      pieces_[count_ - 1].iov_len += size;  // the staged bytes lie one after another
      return true;
    }
    return addPiece(copy, size, true);
  }

  bool addPiece(const std::uint8_t* data, std::size_t size, bool staged) {
    if (count_ == BATCH && !drain()) return false;
    pieces_[count_++] = iovec{const_cast<std::uint8_t*>(data), size};
    lastStaged_ = staged;
    return true;
  }

#ifdef IOV_MAX
  static constexpr int BATCH = IOV_MAX;
#else
  static constexpr int BATCH = 16;
#endif
  int fd_;
  iovec pieces_[BATCH];
  int count_ = 0;
  const std::uint8_t* sourceEnd_ = nullptr;  // where the last piece put ends, where it came from
  bool lastStaged_ = false;
  std::uint8_t staging_[std::size_t{16} << 10];
  std::size_t stagingUsed_ = 0;
  int error_ = 0;
};

// Writes the whole file to an open descriptor; false with errno on any failure.
bool writeAll(int fd, const FontxHeader& header, const FontLayout& layout, const GlyphList& glyphs, int& errorNumber) {
  GatherOutput out(fd);
  const std::vector<std::uint8_t> fixedPart = fontxHeaderAndTable(header, layout.blocks);
  const std::vector<std::uint8_t> blank(glyphs.glyphSize(), 0);
  bool written = out.put(fixedPart.data(), fixedPart.size());
  for (std::size_t i = 0; written && i < layout.glyphOrder.size(); ++i) {
    const std::uint32_t glyph = layout.glyphOrder[i];
    const std::span<const std::uint8_t> bitmap = glyph == BLANK_GLYPH ? std::span<const std::uint8_t>(blank) : glyphs.bitmap(glyph);
    written = out.put(bitmap.data(), bitmap.size());
  }
  written = written && out.drain();
  errorNumber = out.error();
  return written;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Where the file goes. A regular file, or a name that holds nothing yet, is replaced by renaming
// a complete temporary file over it; anything else that exists (a device, a FIFO) is written in
// place.
struct Target {
  bool replace = false;
  std::string path;        // the file to replace, links resolved, or the path to write in place
  mode_t mode = 0;         // permission bits for the replacement
  bool keepOwner = false;  // a file is replaced: its owner and group go to the new one
  uid_t owner = 0;
  gid_t group = 0;
};

// The name at the end of a chain of symbolic links, when that name holds nothing yet.
bool followDanglingLinks(std::string path, std::string& end) {
  for (int hop = 0; hop < 40; ++hop) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    if (length < 0) {
      if (errno != EINVAL && errno != ENOENT) return false;
      end = path;  // not a link, or nothing at all: the name the chain ends at
      return true;
    }
    const std::string next(target, static_cast<std::size_t>(length));
    path = next[0] == '/' ? next : folderOf(path) + "/" + next;
  }
  errno = ELOOP;
  return false;
}

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

bool chooseTarget(const std::string& path, Target& target, int& errorNumber) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      target = Target{false, path, 0};
      return true;
    }
    // A file the process may not write is not replaced, though its folder would allow it; a
    // file with no write permission at all counts as such even for root.
    if (::access(path.c_str(), W_OK) != 0 || (info.st_mode & 0222) == 0) {
      errorNumber = EACCES;
      return false;
    }
    target = Target{true, path, static_cast<mode_t>(info.st_mode & 07777), true, info.st_uid, info.st_gid};
    // Through a symbolic link, replace the file it names and keep the link.
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
      if (!resolved) {
        errorNumber = errno;
        return false;
      }
      target.path = resolved.get();
    }
    return true;
  }
  if (errno != ENOENT) {
    errorNumber = errno;
    return false;
  }
  // Nothing there yet, or a link to nothing: create the name the link chain ends at.
  std::string end;
  if (!followDanglingLinks(path, end)) {
    errorNumber = errno;
    return false;
  }
  target = Target{true, end, newFileMode()};
  return true;
}

}  // namespace

std::vector<std::uint8_t> fontxHeaderAndTable(const FontxHeader& header, const BlockTable& blocks) {
  std::vector<std::uint8_t> out(FONTX_MAGIC.begin(), FONTX_MAGIC.end());
  out.reserve(FONTX_DOUBLE_BYTE_HEADER_SIZE + FONTX_BLOCK_RECORD_SIZE * blocks.size());
  // Exactly FONTX_NAME_SIZE bytes, whatever the name: cut, or padded with spaces.
  std::string name = header.name.substr(0, FONTX_NAME_SIZE);
  name.resize(FONTX_NAME_SIZE, ' ');
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(static_cast<std::uint8_t>(header.cell.width & 0xFF));
  out.push_back(static_cast<std::uint8_t>(header.cell.height & 0xFF));
  out.push_back(static_cast<std::uint8_t>(header.codeKind));
  if (header.codeKind == FontxCodeKind::SingleByte) return out;
  out.push_back(static_cast<std::uint8_t>(blocks.size() & 0xFF));
  for (const CodeBlock& block : blocks) {
    appendU16Le(out, block.start);
    appendU16Le(out, block.end);
  }
  return out;
}

Status writeFontxFile(const std::string& path, const FontxHeader& header, const FontLayout& layout,
                      const GlyphList& glyphs) {
  const auto failWith = [&](int errorNumber) {
    return Status::error("cannot write " + path + ": " + std::strerror(errorNumber));
  };
  Target target;
  int errorNumber = 0;
  if (!chooseTarget(path, target, errorNumber)) return failWith(errorNumber);

  if (!target.replace) {
    const int fd = ::open(target.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return failWith(errno);
    bool written = writeAll(fd, header, layout, glyphs, errorNumber);
    if (::close(fd) != 0 && written) {
      written = false;
      errorNumber = errno;
    }
    return written ? Status::ok() : failWith(errorNumber);
  }

  TemporaryFile temporary;
  if (const Status created = temporary.create(folderOf(target.path)); !created.isOk())
    return Status::error("cannot write " + path + ": " + created.message());
  // The owner first: changing it may clear the set-user-ID bits that the mode then restores.
  // Only a privileged process may give a file away; otherwise the new file stays its own.
  if (target.keepOwner && ::fchown(temporary.fd(), target.owner, target.group) != 0 && errno != EPERM)
    return failWith(errno);
  if (::fchmod(temporary.fd(), target.mode) != 0) return failWith(errno);
  if (!writeAll(temporary.fd(), header, layout, glyphs, errorNumber)) return failWith(errorNumber);
  if (!temporary.commit(target.path)) return failWith(errno);
  return Status::ok();
}

Status writeFontxToDescriptor(int fd, const std::string& name, const FontxHeader& header,
                              const FontLayout& layout, const GlyphList& glyphs) {
  int errorNumber = 0;
  if (!writeAll(fd, header, layout, glyphs, errorNumber))
    return Status::error("cannot write " + name + ": " + std::strerror(errorNumber));
  return Status::ok();
}
