// The words of the codings and the character sets, as lines show them.
#include "codes/value_words.h"

std::string wordList(std::span<const ValueWord> words, std::string_view separator, std::string_view lastSeparator) {
  std::string list;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) list += i + 1 == words.size() ? lastSeparator : separator;
    list += words[i].word;
  }
  return list;
}
