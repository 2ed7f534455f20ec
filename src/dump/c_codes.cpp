// The --c-codes header: a text's device codes and the C that draws the text from them.
#include "dump/c_codes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "base/file_io.h"
#include "base/hex.h"
#include "dump/c_array.h"
#include "dump/font_pair.h"

namespace {

// Text is read 64 KiB at a time, so a text of any length is never held whole.
constexpr std::size_t PIECE_SIZE = std::size_t{64} << 10;
constexpr std::size_t CODE_POINTS = 0x110000;
// Device codes below this are those a single-byte file can hold.
constexpr std::int32_t SINGLE_BYTE_CODES = 0x100;

// C0 and C1 controls and DEL: a device acts on them (a line end) or ignores them.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Sorts each character of the text into found or missing once, as it arrives.
class TextCodesBuilder {
 public:
  TextCodesBuilder(DeviceCoding coding, const FontxContents* half, const FontxContents* full, TextCodes& codes)
      : reader_(coding), half_(half), full_(full), codes_(codes), seen_(CODE_POINTS, false) {}

  // Characters decoded before a fault in the piece are still sorted into found or missing; only
  // then is the fault reported, through the return value.
  bool take(std::string_view piece) {
    characters_.clear();
    const bool read = reader_.read(piece, characters_);
    for (const auto& [c, code] : characters_) {
      // Control characters never reach either list. Each other code point is taken once, at its
      // first occurrence, so `missing` keeps the order in which the text first uses each one.
      if (isControl(c) || seen_[c]) continue;
      seen_[c] = true;
      // Which file of the pair holds the glyph decides both whether it is found and, below,
      // whether a low code comes from the double-byte file.
      const PairGlyph glyph = glyphInPair({c, code}, half_, full_);
      if (glyph.bitmap == nullptr) {
        codes_.missing.push_back(c);
        continue;
      }
      codes_.found.emplace_back(c, code.code);
      // Only when a single-byte file is in the pair and still the double-byte file drew a code
      // below 0x100. The generated NAME_double_byte must then send that code to the double-byte
      // file.
      if (half_ != nullptr && glyph.file == full_ && code.code < SINGLE_BYTE_CODES)
        codes_.doubleByteBelow100.push_back(code.code);
    }
    return read;
  }

  // Called once at the end of input, so that a character cut short by the end is reported.
  bool finish() { return reader_.finish(); }

  // Names the offending byte in two hex digits and its offset, for example "the byte ff at offset
  // 12".
  Status notUtf8() const {
    char byte[8];
    std::snprintf(byte, sizeof byte, "%02x", reader_.faultByte());
    return Status::error(codes_.path + " is not UTF-8 text: the byte " + byte + " at offset " +
                         std::to_string(reader_.faultOffset()) + " begins no character");
  }

 private:
  DeviceCodeReader reader_;
  const FontxContents* half_;
  const FontxContents* full_;
  TextCodes& codes_;
  std::vector<CodedCharacter> characters_;  // of the piece being taken
  std::vector<bool> seen_;                  // by code point
};

// At least four hex digits, as the header's 16-bit codes and code points are written. Longer
// values get more digits.
std::string hex4(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(value));
  return text;
}

// For the codes below 0x100 in the double_byte table.
std::string hex2(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02x", static_cast<unsigned>(value));
  return text;
}

// Every @name@ of the text replaced by `name`, and every @NAME@ by its upper case.
std::string named(std::string_view text, const std::string& name) {
  const std::string upper = upperCase(name);
  std::string result;
  result.reserve(text.size() + 256);
  for (std::size_t at = 0; at < text.size();) {
    if (text.substr(at, 6) == "@name@") {
      result += name;
      at += 6;
    } else if (text.substr(at, 6) == "@NAME@") {
      result += upper;
      at += 6;
    } else {
      result += text[at++];
    }
  }
  return result;
}

// What the header says first about the files it is for: how a code is read, and the table.
constexpr std::string_view SHIFT_JIS_CODE = R"(
/* The device code of a code point: its Shift_JIS code, found by halves in the table, or
   @NAME@_NO_CODE when the files lack it. */
static inline uint16_t @name@_code(uint32_t code_point) {
  const size_t count = sizeof @name@_codes / sizeof @name@_codes[0];
  size_t low = 0, high = count;
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if ((uint32_t)@name@_codes[middle][0] < code_point)
      low = middle + 1;
    else
      high = middle;
  }
  if (low < count && (uint32_t)@name@_codes[low][0] == code_point) return @name@_codes[low][1];
  return (uint16_t)@NAME@_NO_CODE;
}
)";

// No character of the text has a glyph: no table (C has no empty array), every answer the same.
constexpr std::string_view NO_CODE_AT_ALL = R"(
/* The device code of a code point: the files hold none of the text's characters. */
static inline uint16_t @name@_code(uint32_t code_point) {
  (void)code_point;
  return (uint16_t)@NAME@_NO_CODE;
}
)";

// 0xFFFF is NAME_NO_CODE itself, and larger code points do not fit in 16 bits, so from U+FFFF up
// every code point gives NAME_NO_CODE.
constexpr std::string_view UNICODE_CODE = R"(
/* The device code of a code point: the code point itself, as the files are coded by Unicode;
   @NAME@_NO_CODE from U+FFFF up, which no file holds. */
static inline uint16_t @name@_code(uint32_t code_point) {
  return code_point < 0xFFFFu ? (uint16_t)code_point : (uint16_t)@NAME@_NO_CODE;
}
)";

// Coded by Unicode with characters the files lack: those are looked up in their table.
constexpr std::string_view UNICODE_CODE_LACKING = R"(
/* The device code of a code point: the code point itself, as the files are coded by Unicode;
   @NAME@_NO_CODE for the text's characters that the files lack, found by halves in the table,
   and from U+FFFF up, which no file holds. */
static inline uint16_t @name@_code(uint32_t code_point) {
  const size_t count = sizeof @name@_lacking / sizeof @name@_lacking[0];
  size_t low = 0, high = count;
  if (code_point >= 0xFFFFu) return (uint16_t)@NAME@_NO_CODE;
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if ((uint32_t)@name@_lacking[middle] < code_point)
      low = middle + 1;
    else
      high = middle;
  }
  if (low < count && (uint32_t)@name@_lacking[low] == code_point) return (uint16_t)@NAME@_NO_CODE;
  return (uint16_t)code_point;
}
)";

// Every code below 0x100 from the single-byte file.
constexpr std::string_view DOUBLE_BYTE = R"(
/* Which file of the pair draws a code that @name@_code gave: nonzero for the double-byte file,
   which draws every code from 0x100 up, zero for the single-byte file. Firmware without a
   single-byte file draws every code from the double-byte file. */
static inline int @name@_double_byte(uint16_t code) {
  return code >= 0x100;
}
)";

// Some codes below 0x100 from the double-byte file: listed.
constexpr std::string_view DOUBLE_BYTE_LISTED = R"(
/* Which file of the pair draws a code that @name@_code gave: nonzero for the double-byte file,
   which draws every code from 0x100 up and the codes below it listed above, zero for the
   single-byte file. Firmware without a single-byte file draws every code from the double-byte
   file. */
static inline int @name@_double_byte(uint16_t code) {
  size_t i;
  if (code >= 0x100) return 1;
  for (i = 0; i < sizeof @name@_double_byte_codes; ++i)
    if (@name@_double_byte_codes[i] == code) return 1;
  return 0;
}
)";

// The reading of UTF-8 and of a FONTX2 file, the same for every text and coding. Every bound is
// checked before a byte is read: a glyph is never taken from past `size`, and sums cannot wrap.
constexpr std::string_view NEXT_AND_GLYPH = R"(
/* The code point of the UTF-8 character at *text, moving *text past it. At the terminating NUL
   it returns 0 and does not move. A byte that begins no well-formed character (a stray
   continuation byte, an overlong form, a surrogate, a value above U+10FFFF, a character cut
   short) gives U+FFFD and moves on by that one byte. */
static inline uint32_t @name@_next(const char **text) {
  const unsigned char *s = (const unsigned char *)*text;
  uint32_t c = s[0];
  unsigned char low = 0x80, high = 0xBF; /* the range of the byte after the first */
  int more, i;
  if (c < 0x80) {
    if (c != 0) ++*text;
    return c;
  }
  if (c >= 0xC2 && c <= 0xDF) {
    more = 1;
    c &= 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    more = 2;
    c &= 0x0F;
    if (c == 0x0) low = 0xA0;  /* shorter forms are overlong */
    if (c == 0xD) high = 0x9F; /* D800..DFFF are surrogates */
  } else if (c >= 0xF0 && c <= 0xF4) {
    more = 3;
    c &= 0x07;
    if (c == 0) low = 0x90;  /* shorter forms are overlong */
    if (c == 4) high = 0x8F; /* nothing above U+10FFFF */
  } else {
    ++*text;
    return 0xFFFD;
  }
  for (i = 1; i <= more; ++i) {
    if (s[i] < low || s[i] > high) { /* a NUL ends it here too */
      ++*text;
      return 0xFFFD;
    }
    c = (c << 6) | (uint32_t)(s[i] & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  *text += more + 1;
  return c;
}

/* The first byte of the glyph under `code` in the FONTX2 file of `size` bytes at `file`, its rows
   (width + 7) / 8 bytes each, top to bottom, the leftmost pixel in the top bit. A single-byte
   file (code kind 0) holds 256 glyphs by index; a double-byte file (code kind 1) holds them
   block by block, and the first block that holds the code has its glyph. NULL when the file
   lacks the code, is no FONTX2 file, or is shorter than its header says. */
static inline const uint8_t *@name@_glyph(const uint8_t *file, size_t size, uint16_t code) {
  const size_t wanted = code;
  const uint8_t *glyph = NULL;
  size_t glyph_size, offset, blocks, b;
  /* "FONTX2", a name of 8 bytes, width, height, code kind: 17 bytes */
  if (file == NULL || size < 18 || file[0] != 'F' || file[1] != 'O' || file[2] != 'N' || file[3] != 'T' ||
      file[4] != 'X' || file[5] != '2')
    return NULL;
  glyph_size = (size_t)((file[14] + 7) / 8) * (size_t)file[15];
  if (glyph_size == 0) return NULL;
  if (file[16] == 0) {
    if (wanted > 0xFF || (size - 17) / 256 < glyph_size) return NULL;
    return file + 17 + wanted * glyph_size;
  }
  if (file[16] != 1) return NULL;
  /* a block count, then each block's first and last code, 16 bits little-endian; the glyphs */
  blocks = file[17];
  offset = 18 + 4 * blocks;
  if (size < offset) return NULL;
  for (b = 0; b < blocks; ++b) {
    const uint8_t *block = file + 18 + 4 * b;
    const size_t start = (size_t)block[0] | ((size_t)block[1] << 8);
    const size_t end = (size_t)block[2] | ((size_t)block[3] << 8);
    if (end < start || (size - offset) / glyph_size < end - start + 1) return NULL;
    if (glyph == NULL && wanted >= start && wanted <= end) glyph = file + offset + (wanted - start) * glyph_size;
    offset += (end - start + 1) * glyph_size;
  }
  return glyph;
}
)";

}  // namespace

// `joined` is the first function name built from NAME: "font_" would give "font__next", which
// holds __. The first macro is NAME_NO_CODE.
std::string cCodesNameProblem(std::string_view name) {
  return cNameProblem("--c-codes", name, std::string(name) + "_next", upperCase(name) + "_NO_CODE");
}

Status readTextCodes(const std::string& path, DeviceCoding coding, const FontxContents* half,
                     const FontxContents* full, TextCodes& codes) {
  // "-" reads standard input, and messages call it that.
  const bool standardInput = path == "-";
  // Reset first, so nothing from an earlier call survives, even on failure.
  codes = TextCodes{};
  codes.path = standardInput ? "standard input" : path;
  const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that cannot be opened fails before any reading, with the errno of open.
  if (fd < 0) return posixError("cannot read " + codes.path, errno);
  TextCodesBuilder builder(coding, half, full, codes);
  const std::unique_ptr<char[]> piece(new char[PIECE_SIZE]);
  Status status = Status::ok();
  for (;;) {
    const ReadResult got = readSome(fd, piece.get(), PIECE_SIZE);
    if (got.error != 0) {
      status = posixError("cannot read " + codes.path, got.error);
      break;
    }
    // A read of zero bytes is the end of input. Only then can a character cut short at the end be
    // found.
    if (got.size == 0) {
      if (!builder.finish()) status = builder.notUtf8();
      break;
    }
    // A fault in a piece stops the reading. The characters already taken stay in `codes`.
    if (!builder.take(std::string_view(piece.get(), got.size))) {
      status = builder.notUtf8();
      break;
    }
  }
  // Standard input is left open for the rest of the program.
  if (!standardInput) ::close(fd);
  // The pairs sort by code point first, the order the generated binary search in NAME_code needs.
  // `missing` keeps the text's order.
  std::sort(codes.found.begin(), codes.found.end());
  std::sort(codes.doubleByteBelow100.begin(), codes.doubleByteBelow100.end());
  return status;
}

void printCCodesHeader(const std::string& name, const TextCodes& codes, DeviceCoding coding, MessageSink& out) {
  const bool unicode = coding == DeviceCoding::Unicode;
  const std::string guard = upperCase(name) + "_CODES_H";
  const std::size_t found = codes.found.size();
  // Coded by Unicode, a code is its code point: only the lacking ones that a code could name
  // need a table, so that they give NAME_NO_CODE.
  std::vector<char32_t> lacking;
  // Code points from U+FFFF up already give NAME_NO_CODE in the generated code, so only those
  // below it need a place in the table.
  if (unicode) {
    for (const char32_t c : codes.missing)
      if (c < 0xFFFF) lacking.push_back(c);
    // The generated NAME_code finds these by halves, so they must be in ascending order.
    std::sort(lacking.begin(), lacking.end());
  }
  std::string text = "/* The characters of " + commentSafe(codes.path) + ", for firmware that draws them with FONTX2 files";
  // Each table entry is two 16-bit values, so the table takes 4 bytes per character found.
  if (!unicode)
    text += " coded\n   in Shift_JIS: " + std::to_string(found) + " characters found, a table of " +
            std::to_string(4 * found) + " bytes (a code point and its device code,\n   16 bits each).\n";
  else if (lacking.empty())
    text += " coded\n   by Unicode code point: " + std::to_string(found) +
            " characters found; no table (0 bytes), as a character's code is its\n   code point.\n";
  else
    text += " coded\n   by Unicode code point: " + std::to_string(found) + " characters found; a table of the " +
            std::to_string(lacking.size()) + " the files lack\n   (" + std::to_string(2 * lacking.size()) +
            " bytes), as any other character's code is its code point.\n";
  text += "   " + name + "_double_byte tells which file draws a code: the double-byte file from 0x100 up";
  // The wording follows whether any code below 0x100 comes from the double-byte file.
  text += codes.doubleByteBelow100.empty()
              ? ",\n   the single-byte file below it when the firmware has one.\n"
              : " and\n   for the " + std::to_string(codes.doubleByteBelow100.size()) +
                    " codes below it that the single-byte file leaves blank, the single-byte file for the\n"
                    "   rest when the firmware has one.\n";
  text += "   " + name + "_next reads a character of UTF-8 text, " + name + "_code gives its code, " + name +
          "_glyph finds\n   the code's glyph in a FONTX2 file in memory.\n"
          "   Written by kestrow-dump --c-codes. */\n";
  text += "#ifndef " + guard + "\n#define " + guard + "\n\n#include <stddef.h>\n#include <stdint.h>\n\n";
  // 0xFFFF is a value no table entry gives as a device code.
  text += named("/* What @name@_code gives for a character the files lack. */\n#define @NAME@_NO_CODE 0xFFFF\n", name);
  // Listed ten to a line, in the order the text first uses them.
  if (!codes.missing.empty()) {
    text += "\n/* The files hold no glyph for " + std::to_string(codes.missing.size()) + " characters of the text:";
    for (std::size_t i = 0; i < codes.missing.size(); ++i)
      text += (i % 10 == 0 ? "\n   " : " ") + codePointName(codes.missing[i]);
    text += " */\n";
  }
  // Four cases: Unicode with nothing lacking below U+FFFF needs no table. Unicode with some
  // lacking needs the `lacking` table. Shift_JIS with nothing found needs no table at all, as C
  // has no empty array. Otherwise there is the `codes` table of pairs.
  if (unicode && lacking.empty()) {
    text += named(UNICODE_CODE, name);
  } else if (unicode) {
    text += "\n/* Each character of the text that the files lack, by code point. */\n";
    text += "static const uint16_t " + name + "_lacking[" + std::to_string(lacking.size()) + "] = {";
    for (std::size_t i = 0; i < lacking.size(); ++i)
      text += std::string(i % 8 == 0 ? "\n    " : " ") + hex4(lacking[i]) + ",";
    text += "\n};\n";
    text += named(UNICODE_CODE_LACKING, name);
  } else if (found == 0) {
    text += named(NO_CODE_AT_ALL, name);
  } else {
    text += "\n/* Each character of the text that the files hold, by code point: {code point, device code}. */\n";
    text += "static const uint16_t " + name + "_codes[" + std::to_string(found) + "][2] = {\n";
    // Rows follow the sorted `found`, so the generated search can halve the range.
    for (const auto& [c, code] : codes.found)
      text += "    {" + hex4(c) + ", " + hex4(static_cast<std::uint32_t>(code)) + "},\n";
    text += "};\n";
    text += named(SHIFT_JIS_CODE, name);
  }
  // With no listed codes, a code's file follows from whether it reaches 0x100 alone.
  if (codes.doubleByteBelow100.empty()) {
    text += named(DOUBLE_BYTE, name);
  } else {
    text += "\n/* The codes below 0x100 that the double-byte file draws. */\n";
    text += "static const uint8_t " + name + "_double_byte_codes[" + std::to_string(codes.doubleByteBelow100.size()) +
            "] = {";
    // Eight to a line, in ascending order from the sort in readTextCodes.
    for (std::size_t i = 0; i < codes.doubleByteBelow100.size(); ++i)
      text += std::string(i % 8 == 0 ? "\n    " : " ") + hex2(codes.doubleByteBelow100[i]) + ",";
    text += "\n};\n";
    text += named(DOUBLE_BYTE_LISTED, name);
  }
  // The UTF-8 reader and the FONTX2 lookup are the same for every text and coding. They are
  // appended last, and they use neither table.
  text += named(NEXT_AND_GLYPH, name);
  text += "\n#endif\n";
  out.print(text);
}
