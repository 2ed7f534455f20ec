// Reading the --only text: UTF-8 to the CP932 codes of its characters.
#include "app/character_set.h"

#include <cerrno>
#include <cstdio>

#include "base/utf8.h"
#include "codes/charset.h"

// Reads the whole file into memory in 64 KiB chunks, then hands the text to characterSetOf; a file
// that cannot be opened or read yields a POSIX error naming the path.
Status readCharacterSet(const std::string& path, CharacterSet& set) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    const int error = errno;
    return posixError("cannot read " + path, error);
  }
  std::string text;
  char chunk[65536];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
  const bool failed = std::ferror(file) != 0;
  // errno is saved before fclose, which may overwrite it, so the message reports the read's own
  // error.
  const int readErrno = errno;
  std::fclose(file);
  if (failed) return posixError("cannot read " + path, readErrno);
  return characterSetOf(text, path, set);
}

// The text is decoded whole first; on bad UTF-8 the offset and hex value of the offending byte are
// reported and `set` is left untouched.
Status characterSetOf(std::string_view text, const std::string& path, CharacterSet& set) {
  std::vector<char32_t> codePoints;
  std::size_t badOffset = 0;
  if (!decodeUtf8(text, codePoints, badOffset)) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(text[badOffset]));
    return Status::error(path + " is not UTF-8 text: the byte " + byte + " at offset " +
                         std::to_string(badOffset) + " begins no character");
  }
  set.path = path;
  // 65536 flags, one per 16-bit code, indexed directly by the code.
  set.codes.assign(std::size_t{1} << 16, false);
  for (char32_t c : codePoints) {
    const std::int32_t code = unicodeToShiftJis(static_cast<std::int32_t>(c));
    if (code == NO_CODE) continue;  // ASCII, control characters, what CP932 lacks
    // Duplicates are judged by code, so if two code points map to one code only the first is kept,
    // and `characters` keeps first-seen order.
    if (set.codes[static_cast<std::size_t>(code)]) continue;
    set.codes[static_cast<std::size_t>(code)] = true;
    set.characters.emplace_back(c, code);
  }
  return Status::ok();
}
