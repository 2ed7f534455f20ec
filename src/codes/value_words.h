// The words a user names a coding and a character set by, on both command lines and in the page:
// sjis and unicode for the codes a file gives its glyphs, jis, unicode and single for how a
// bitmap font's ENCODING values are read.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "codes/charset.h"
#include "codes/device_codes.h"

// A word and what it names.
struct ValueWord {
  std::string_view word;
  std::variant<DeviceCoding, Charset> value;
};

// Each list in the order the help gives it.
constexpr ValueWord CODING_WORDS[] = {{"sjis", DeviceCoding::ShiftJis}, {"unicode", DeviceCoding::Unicode}};
constexpr ValueWord CHARSET_WORDS[] = {
    {"jis", Charset::JisX0208}, {"unicode", Charset::Unicode}, {"single", Charset::SingleByte}};

// What `word` names as a DeviceCoding or as a Charset ("unicode" is either), or none when it
// names no such value: valueNamed<Charset>("single"), valueNamed<DeviceCoding>("sjis").
template <typename Value>
std::optional<Value> valueNamed(std::string_view word) {
  for (const std::span<const ValueWord> words : {std::span<const ValueWord>(CODING_WORDS), std::span<const ValueWord>(CHARSET_WORDS)})
    for (const ValueWord& named : words)
      if (named.word == word && std::holds_alternative<Value>(named.value)) return std::get<Value>(named.value);
  return std::nullopt;
}

// The words of a list as a line shows them: "jis|unicode|single" with the separator "|", or
// "jis, unicode or single" with ", " and the last separator " or ".
std::string wordList(std::span<const ValueWord> words, std::string_view separator, std::string_view lastSeparator);
