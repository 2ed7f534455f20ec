// The --only text: the characters a font is cut to, as the codes a device looks them up by.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/env.h"
#include "base/status.h"
#include "codes/device_codes.h"

struct OnlyText {
  std::string path;  // as given, or "standard input" for "-": what the messages call the text
  // 65536 entries: the double-byte codes of the text's characters. Shift_JIS: their two-byte
  // CP932 codes. Unicode: their code points below U+FFFF, all but the control characters (a
  // double-byte file coded by code point holds ASCII and Latin-1 too).
  std::vector<bool> codes;
  // Each character with such a code once, in the text's order, with its code. Two characters
  // may share a Shift_JIS code (U+301C WAVE DASH and U+FF5E FULLWIDTH TILDE are both 8160).
  // Coded by code point, a character from U+FFFF up is listed with NO_CODE: no file holds it.
  std::vector<std::pair<char32_t, std::int32_t>> characters;
};

// Reads a UTF-8 text from the file `path` of `env` ("-": standard input) as a stream: memory stays
// small however long the text, and a byte that begins no character ends the reading where it
// stands. The message names the file and what is wrong.
[[nodiscard]] Status readOnlyText(const std::string& path, OnlyText& only, DeviceCoding coding = DeviceCoding::ShiftJis,
                                  Env& env = posixEnv());

// The same for a text in memory, as if read from the file `path`.
[[nodiscard]] Status onlyTextOf(std::string_view text, const std::string& path, OnlyText& only,
                                DeviceCoding coding = DeviceCoding::ShiftJis);
