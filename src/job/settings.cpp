// The settings: the header's name, and what the core is asked for them.
#include "job/settings.h"

#include <algorithm>

bool isFontName(std::string_view name) {
  // Each byte is checked on its own, so any character outside ASCII fails: its UTF-8 bytes fall
  // below space when char is signed, or above ~ when it is not.
  return !name.empty() && name.size() <= FONTX_NAME_SIZE &&
         std::all_of(name.begin(), name.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

std::string nameMessage(std::string_view name) {
  return "--name " + std::string(name) + ": a name is 1 to 8 characters from space to ~";
}

bool onlyGoesWith(Charset charset) { return charset != Charset::SingleByte; }

ConversionOptions conversionOptionsOf(const Settings& settings, const std::vector<bool>* onlyCodes, FontKind kind) {
  ConversionOptions options;
  options.charset = settings.charset;
  options.coding = settings.codes;
  options.onlyCodes = onlyCodes;
  options.place = settings.place;
  // For an outline font, --charset is set aside: --single-byte alone picks the charset, and
  // --place is always on.
  if (kind == FontKind::Outline) {
    options.charset = settings.singleByte ? Charset::SingleByte : Charset::Unicode;
    options.place = true;
    options.singleBytesAreLatin1 = true;  // its values are code points: 80..FF are U+0080..U+00FF
  }
  return options;
}

OutlineSettings outlineSettingsOf(const Settings& settings) {
  // A missing --size becomes 0, below SIZE_SETTING's low of 1.
  return OutlineSettings{settings.size.value_or(0), settings.width, settings.baseline, settings.singleByte,
                         settings.codes};
}
