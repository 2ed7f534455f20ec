// The page's 8.3 file names and the C array names of their headers.
#include "fontx/short_names.h"

#include <algorithm>

namespace {

// Builds the eight-character stem of a FAT file name from a font file's name, a cell height and a
// kind letter, and a lower-case C identifier from such a stem. shortNameStem keeps letters and
// digits, drops trailing digits that write the height, trims to leave room, and appends the height
// and letter.
constexpr std::size_t SHORT_NAME_SIZE = 8;

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char letterOf(ShortNameKind kind) {
  switch (kind) {
    case ShortNameKind::DoubleByte: return 'Z';
    case ShortNameKind::SingleByte: return 'H';
    case ShortNameKind::TextHeader: return 'T';
  }
  return 'Z';
}

// Whether `digits` write the number `height`, leading zeros allowed (shnmk016 at 16 does too).
bool writesNumber(std::string_view digits, const std::string& height) {
  // A run of only zeros, or an empty run, gives npos and so never counts as the height.
  const std::size_t first = digits.find_first_not_of('0');
  return first != std::string_view::npos && digits.substr(first) == height;
}

}  // namespace

std::string shortNameStem(std::string_view fontFileName, std::int32_t height, ShortNameKind kind) {
  std::string stem;
  for (const char c : fontFileName.substr(0, fontFileName.find('.'))) {
    if (isAsciiDigit(c)) stem += c;
    if (isAsciiLetter(c)) stem += static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
  }
  const std::string heightText = std::to_string(height);
  std::size_t digitsAt = stem.size();
  while (digitsAt > 0 && isAsciiDigit(stem[digitsAt - 1])) --digitsAt;
  // For example, "SHNMK016" at height 16 has the trailing run "016", which writes 16, so the stem
  // becomes SHNMK.
  if (writesNumber(std::string_view(stem).substr(digitsAt), heightText)) stem.resize(digitsAt);
  // The room left beside the height and its letter: height 16 takes 3 characters, leaving 5. A
  // height of eight or more digits leaves a room of zero.
  const std::size_t room = SHORT_NAME_SIZE - std::min(SHORT_NAME_SIZE, heightText.size() + 1);
  if (stem.size() > room) stem.resize(room);
  return stem + heightText + letterOf(kind);
}

std::string cArrayNameOfStem(std::string_view stem) {
  if (stem.empty()) return "font";
  std::string name = isAsciiDigit(stem.front()) ? "f" : "";
  for (const char c : stem) name += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return name;
}
