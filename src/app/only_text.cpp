// Reading the --only text: UTF-8, piece by piece, to the CP932 codes of its characters.
#include "app/only_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "codes/device_codes.h"

namespace {

// Each read asks for up to 64 KiB; the builder is fed one piece per read.
constexpr std::size_t PIECE_SIZE = std::size_t{64} << 10;
// One flag for every Unicode code point, U+0000 through U+10FFFF, so `seen_` is indexed by the
// character itself.
constexpr std::size_t CODE_POINTS = 0x110000;

// Takes the text piece by piece into an OnlyText.
class OnlyTextBuilder {
 public:
  // Resets the code flags and the character list, so a builder always starts from an empty
  // OnlyText.
  OnlyTextBuilder(const std::string& path, OnlyText& only) : path_(path), only_(only), seen_(CODE_POINTS, false) {
    only_.path = path;
    only_.codes.assign(std::size_t{1} << 16, false);
    only_.characters.clear();
  }

  // Characters decoded before a fault in this piece are still recorded, because the loop runs
  // before the reader's verdict is turned into a status.
  Status take(std::string_view piece) {
    characters_.clear();
    const bool read = reader_.read(piece, characters_);
    for (const CodedCharacter& c : characters_) {
      // Only two-byte codes: ASCII, line ends and half-width katakana are the single-byte file's.
      if (c.code.width != CodeWidth::DoubleByte || seen_[c.character]) continue;
      seen_[c.character] = true;
      only_.codes[static_cast<std::size_t>(c.code.code)] = true;
      only_.characters.emplace_back(c.character, c.code.code);
    }
    return read ? Status::ok() : notUtf8();
  }

  // Gives the reader's verdict once all input has been taken; readOnlyText calls it when read
  // returns 0.
  Status finish() { return reader_.finish() ? Status::ok() : notUtf8(); }

 private:
  Status notUtf8() const {
    char byte[8];
    std::snprintf(byte, sizeof byte, "%02x", reader_.faultByte());
    return Status::error(path_ + " is not UTF-8 text: the byte " + byte + " at offset " +
                         std::to_string(reader_.faultOffset()) + " begins no character");
  }

  // A reference only, so the string passed in must outlive the builder; readOnlyText passes
  // `name`, which lives until it returns.
  const std::string& path_;
  OnlyText& only_;
  DeviceCodeReader reader_;
  std::vector<CodedCharacter> characters_;  // of the piece being taken
  std::vector<bool> seen_;            // by code point
};

}  // namespace

Status readOnlyText(const std::string& path, OnlyText& only) {
  const bool standardInput = path == "-";
  // "-" means standard input, which is never opened here and so is not closed at the end.
  const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return posixError("cannot read " + path, errno);
  // What the messages call the text.
  const std::string name = standardInput ? "standard input" : path;
  OnlyTextBuilder builder(name, only);
  const std::unique_ptr<char[]> piece(new char[PIECE_SIZE]);
  Status status = Status::ok();
  for (;;) {
    const ssize_t got = ::read(fd, piece.get(), PIECE_SIZE);
    // A read interrupted by a signal is retried instead of being reported as a failure.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      status = posixError("cannot read " + name, errno);
      break;
    }
    if (got == 0) {
      status = builder.finish();
      break;
    }
    status = builder.take(std::string_view(piece.get(), static_cast<std::size_t>(got)));
    if (!status.isOk()) break;
  }
  if (!standardInput) ::close(fd);
  return status;
}

Status onlyTextOf(std::string_view text, const std::string& path, OnlyText& only) {
  OnlyTextBuilder builder(path, only);
  const Status taken = builder.take(text);
  // finish is called only when take succeeded, so the first fault found is the one reported.
  return taken.isOk() ? builder.finish() : taken;
}
