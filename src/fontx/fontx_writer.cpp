// The FONTX2 writer: checks, composes the fixed parts, writes beside the target and renames.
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

namespace {

constexpr std::string_view MAGIC = "FONTX2";
constexpr std::string_view FONT_NAME = "CONVERT.";  // exactly 8 characters, no terminating zero
constexpr std::uint8_t CODE_KIND_DOUBLE_BYTE = 1;
constexpr std::int32_t MAX_CODE = 0xFFFF;

void appendU16Le(std::vector<std::uint8_t>& out, std::int32_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));  // low byte first
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

std::string systemReason(int errorNumber) { return std::strerror(errorNumber); }

// Sends the file's pieces with writev(), many at a time, straight from where they lie: glyph
// bitmaps are never copied into a buffer first, and pieces that follow one another in memory go
// out as one. Remembers the first error.
class GatherOutput {
 public:
  explicit GatherOutput(int fd) : fd_(fd) {}

  bool put(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return true;
    if (count_ > 0) {
      iovec& last = pieces_[count_ - 1];
      if (static_cast<const std::uint8_t*>(last.iov_base) + last.iov_len == data) {
        last.iov_len += size;
        return true;
      }
    }
    if (count_ == BATCH && !drain()) return false;
    pieces_[count_++] = iovec{const_cast<std::uint8_t*>(data), size};
    return true;
  }

  bool drain() {
    iovec* next = pieces_;
    int left = count_;
    count_ = 0;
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
#ifdef IOV_MAX
  static constexpr int BATCH = IOV_MAX;
#else
  static constexpr int BATCH = 16;
#endif
  int fd_;
  iovec pieces_[BATCH];
  int count_ = 0;
  int error_ = 0;
};

// Writes the whole file to an open descriptor and closes it; false with errno on any failure.
bool writeAndClose(int fd, const FontBox& box, const BlockTable& blocks, const GlyphList& glyphs,
                   int& errorNumber) {
  GatherOutput out(fd);
  const std::vector<std::uint8_t> fixedPart = fontxHeaderAndTable(box, blocks);
  const auto size = static_cast<std::size_t>(glyphSize(box));
  bool written = out.put(fixedPart.data(), fixedPart.size());
  for (std::size_t i = 0; written && i < glyphs.size(); ++i)
    written = out.put(glyphs[i].bitmap.data(), size);
  written = written && out.drain();
  errorNumber = out.error();
  if (::close(fd) != 0 && written) {
    errorNumber = errno;
    written = false;
  }
  return written;
}

// Where the file goes: a regular file (or nothing yet) is replaced by renaming a complete
// temporary file over it; anything else that exists (a device, a FIFO) is written in place.
struct Target {
  bool replace = false;
  std::string path;  // the file to replace, links resolved, or the path to write in place
  mode_t mode = 0;   // permission bits for the replacement
};

bool chooseTarget(const std::string& path, Target& target, int& errorNumber) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      target = Target{false, path, 0};
      return true;
    }
    // Through a symbolic link, replace the file it names and keep the link.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                        &std::free);
    if (!resolved) {
      errorNumber = errno;
      return false;
    }
    target = Target{true, resolved.get(), static_cast<mode_t>(info.st_mode & 07777)};
    return true;
  }
  if (errno != ENOENT) {
    errorNumber = errno;
    return false;
  }
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0) {  // a link to nothing: create what it names
    target = Target{false, path, 0};
    return true;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  target = Target{true, path, static_cast<mode_t>(0666 & ~mask)};
  return true;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool fontFitsFontx(const FontBox& box, const BlockTable& blocks, const GlyphList& glyphs,
                   std::string& error) {
  for (auto [name, value] : {std::pair{"width", box.width}, std::pair{"height", box.height}}) {
    if (value < 1 || value > FONTX_MAX_CELL_SIZE)
      return fail(error, std::string("cell ") + name + " " + std::to_string(value) +
                             " is outside 1.." + std::to_string(FONTX_MAX_CELL_SIZE));
  }
  if (blocks.size() > FONTX_MAX_BLOCKS)
    return fail(error, std::to_string(blocks.size()) + " code blocks, but a FONTX2 file holds at most " +
                           std::to_string(FONTX_MAX_BLOCKS));
  std::int64_t codes = 0;
  for (const CodeBlock& block : blocks) {
    if (block.start < 0 || block.start > MAX_CODE || block.end < 0 || block.end > MAX_CODE)
      return fail(error, "code block " + lowerHex(block.start) + ".." + lowerHex(block.end) +
                             " is outside 0..ffff: an ENCODING value that is no JIS X 0208 code");
    codes += std::int64_t{block.end} - block.start + 1;
  }
  if (codes != static_cast<std::int64_t>(glyphs.size()))
    return fail(error, "the code blocks hold " + std::to_string(codes) + " codes but " +
                           std::to_string(glyphs.size()) +
                           " glyphs were read: a glyph has no ENDCHAR before the input ends");
  const auto size = static_cast<std::size_t>(glyphSize(box));
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (glyphs[i].bitmap.size() < size)
      return fail(error, "glyph " + std::to_string(i + 1) + " holds " +
                             std::to_string(glyphs[i].bitmap.size()) + " bytes, the cell needs " +
                             std::to_string(size));
  }
  return true;
}

std::vector<std::uint8_t> fontxHeaderAndTable(const FontBox& box, const BlockTable& blocks) {
  std::vector<std::uint8_t> out(MAGIC.begin(), MAGIC.end());
  out.reserve(FONTX_HEADER_SIZE + FONTX_BLOCK_SIZE * blocks.size());
  for (char c : FONT_NAME) out.push_back(static_cast<std::uint8_t>(c));
  out.push_back(static_cast<std::uint8_t>(box.width & 0xFF));
  out.push_back(static_cast<std::uint8_t>(box.height & 0xFF));
  out.push_back(CODE_KIND_DOUBLE_BYTE);
  out.push_back(static_cast<std::uint8_t>(blocks.size() & 0xFF));
  for (const CodeBlock& block : blocks) {
    appendU16Le(out, block.start);
    appendU16Le(out, block.end);
  }
  return out;
}

bool writeFontx(const std::string& path, const FontBox& box, const BlockTable& blocks,
                const GlyphList& glyphs, std::string& error) {
  const auto failWith = [&](int errorNumber) {
    return fail(error, "cannot write " + path + ": " + systemReason(errorNumber));
  };
  Target target;
  int errorNumber = 0;
  if (!chooseTarget(path, target, errorNumber)) return failWith(errorNumber);

  if (!target.replace) {
    const int fd = ::open(target.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return failWith(errno);
    if (!writeAndClose(fd, box, blocks, glyphs, errorNumber)) return failWith(errorNumber);
    return true;
  }

  std::string temporary = folderOf(target.path) + "/.kestrow-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return failWith(errno);
  if (::fchmod(fd, target.mode) != 0) {
    errorNumber = errno;
    ::close(fd);
  } else if (!writeAndClose(fd, box, blocks, glyphs, errorNumber)) {
    // errorNumber says why
  } else if (::rename(temporary.c_str(), target.path.c_str()) != 0) {
    errorNumber = errno;
  } else {
    return true;
  }
  ::unlink(temporary.c_str());
  return failWith(errorNumber);
}
