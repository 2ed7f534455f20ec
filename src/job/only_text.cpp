// Reading the --only text: UTF-8, piece by piece, to the codes of its characters in the file's
// coding.
#include "job/only_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "base/file_io.h"
#include "codes/device_codes.h"

namespace {

constexpr std::size_t PIECE_SIZE = std::size_t{64} << 10;
constexpr std::size_t CODE_POINTS = 0x110000;

// C0, DEL and C1: no glyph draws them.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The double-byte code the file gives a character, or NO_CODE for one it leaves to the
// single-byte file (or passes over). Coded by code point, U+FFFF and above have a code
// of no file: it is listed, so that it is counted among those lacking.
bool doubleByteCode(const CodedCharacter& c, DeviceCoding coding, std::int32_t& code) {
  if (coding == DeviceCoding::ShiftJis) {
    // Only two-byte codes: ASCII, line ends and half-width katakana are the single-byte file's.
    code = c.code.code;
    return c.code.width == CodeWidth::DoubleByte;
  }
  code = c.code.width == CodeWidth::None ? NO_CODE : static_cast<std::int32_t>(c.character);
  return !isControl(c.character);
}

// Takes the text piece by piece into an OnlyText.
class OnlyTextBuilder {
 public:
  OnlyTextBuilder(const std::string& path, OnlyText& only, DeviceCoding coding)
      : path_(path), only_(only), coding_(coding), reader_(coding), seen_(CODE_POINTS, false) {
    only_.path = path;
    only_.codes.assign(std::size_t{1} << 16, false);
    only_.characters.clear();
  }

  Status take(std::string_view piece) {
    characters_.clear();
    const bool read = reader_.read(piece, characters_);
    for (const CodedCharacter& c : characters_) {
      std::int32_t code = NO_CODE;
      if (!doubleByteCode(c, coding_, code) || seen_[c.character]) continue;
      seen_[c.character] = true;
      if (code != NO_CODE) only_.codes[static_cast<std::size_t>(code)] = true;
      only_.characters.emplace_back(c.character, code);
    }
    return read ? Status::ok() : notUtf8();
  }

  Status finish() { return reader_.finish() ? Status::ok() : notUtf8(); }

 private:
  Status notUtf8() const {
    char byte[8];
    std::snprintf(byte, sizeof byte, "%02x", reader_.faultByte());
    return Status::error(path_ + " is not UTF-8 text: the byte " + byte + " at offset " +
                         std::to_string(reader_.faultOffset()) + " begins no character");
  }

  const std::string& path_;
  OnlyText& only_;
  DeviceCoding coding_;
  DeviceCodeReader reader_;
  std::vector<CodedCharacter> characters_;  // of the piece being taken
  std::vector<bool> seen_;            // by code point
};

}  // namespace

Status readOnlyText(const std::string& path, OnlyText& only, DeviceCoding coding, Env& env) {
  ReadableFile file;
  if (const int error = env.openReadable(path, file); error != 0) return posixError("cannot read " + path, error);
  // What the messages call the text.
  const std::string name = path == "-" ? "standard input" : path;
  if (file.inMemory())
    return onlyTextOf(std::string_view(reinterpret_cast<const char*>(file.bytes().data()), file.bytes().size()), name,
                      only, coding);
  const int fd = file.fd();
  OnlyTextBuilder builder(name, only, coding);
  const std::unique_ptr<char[]> piece(new char[PIECE_SIZE]);
  Status status = Status::ok();
  for (;;) {
    const ReadResult got = readSome(fd, piece.get(), PIECE_SIZE);
    if (got.error != 0) {
      status = posixError("cannot read " + name, got.error);
      break;
    }
    if (got.size == 0) {
      status = builder.finish();
      break;
    }
    status = builder.take(std::string_view(piece.get(), got.size));
    if (!status.isOk()) break;
  }
  return status;
}

Status onlyTextOf(std::string_view text, const std::string& path, OnlyText& only, DeviceCoding coding) {
  OnlyTextBuilder builder(path, only, coding);
  const Status taken = builder.take(text);
  return taken.isOk() ? builder.finish() : taken;
}
