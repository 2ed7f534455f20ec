// Telling the input's format by its first bytes and handing it to the source that reads it.
#include "app/font_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "bdf/bdf_reader.h"
#include "bdf/line_source.h"
#include "freetype/freetype_source.h"
#include "input/font_format.h"
#include "input/gzip.h"

namespace {

// Reads up to `count` bytes, fewer only at the end of the input; -1 with errno on a failed read.
ssize_t readFully(int fd, std::uint8_t* into, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = ::read(fd, into + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

// The rest of the input after `bytes`, up to `limit` bytes in all. An errno, EFBIG past the
// limit, or 0.
int readRest(int fd, std::vector<std::uint8_t>& bytes, std::size_t limit) {
  constexpr std::size_t CHUNK = std::size_t{1} << 20;
  for (;;) {
    const std::size_t before = bytes.size();
    bytes.resize(before + CHUNK);
    const ssize_t got = readFully(fd, bytes.data() + before, CHUNK);
    if (got < 0) return errno;
    bytes.resize(before + static_cast<std::size_t>(got));
    if (bytes.size() > limit) return EFBIG;
    if (static_cast<std::size_t>(got) < CHUNK) return 0;
  }
}

std::string cannotRead(const std::string& path, int error) {
  return "\ncannot read " + path + ": " + std::strerror(error) + "\n";
}

std::string cannotConvert(const std::string& path, const Status& status) {
  return "cannot convert " + path + ": " + status.message() + "\n";
}

// A binary font, or BDF text that came out of a gzip file, read whole from memory.
std::optional<std::string> readFromMemory(const std::vector<std::uint8_t>& bytes, const std::string& path,
                                          Conversion& conversion, bool decompressed) {
  switch (formatOf(bytes)) {
    case FontFormat::Bdf: {
      LineSource lines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      readBdfFont(lines, conversion);
      return std::nullopt;
    }
    case FontFormat::Gzip: {
      if (decompressed) return cannotConvert(path, Status::error("it is gzip data inside gzip data"));
      std::vector<std::uint8_t> inflated;
      if (const Status status = gunzip(bytes, inflated); !status.isOk()) return cannotConvert(path, status);
      return readFromMemory(inflated, path, conversion, true);
    }
    case FontFormat::Pcf:
      if (const Status status = readPcfFont(bytes, conversion); !status.isOk())
        // After the cell line and progress lines, on a line of its own.
        return (conversion.font().hasCell ? "\n" : "") + cannotConvert(path, status);
      return std::nullopt;
    case FontFormat::Outline:
      return cannotConvert(path, Status::error("outline fonts are not read yet"));
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> readInputFont(int fd, const std::string& path, Conversion& conversion) {
  std::vector<std::uint8_t> bytes(FORMAT_MAGIC_SIZE);
  const ssize_t got = readFully(fd, bytes.data(), bytes.size());
  if (got < 0) return cannotRead(path, errno);
  bytes.resize(static_cast<std::size_t>(got));
  if (formatOf(bytes) == FontFormat::Bdf) {
    // The fast path: lines as they come, the bytes already read first.
    LineSource lines(fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    readBdfFont(lines, conversion);
    if (lines.readError() != 0) return cannotRead(path, lines.readError());
    return std::nullopt;
  }
  // Binary fonts are read whole: FreeType and zlib work on memory.
  if (const int error = readRest(fd, bytes, GZIP_MAX_OUTPUT); error == EFBIG)
    return cannotConvert(path, Status::error("it is larger than " + std::to_string(GZIP_MAX_OUTPUT) +
                                             " bytes, the most kestrow reads of a binary font"));
  else if (error != 0)
    return cannotRead(path, error);
  return readFromMemory(bytes, path, conversion, false);
}
