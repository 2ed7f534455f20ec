// Reading the character set fields of an X logical font name.
#include "font/font_name.h"

namespace {

// Field `index` (counted from 0) of the name, up to the next dash; the last field runs to the end.
std::optional<std::string_view> fieldOfFontName(std::string_view name, int index) {
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  if (name.empty() || name.front() != '-') return std::nullopt;
  for (int field = 0; field < index; ++field) {
    const std::size_t dash = name.find('-', 1);
    if (dash == std::string_view::npos) return std::nullopt;
    name.remove_prefix(dash);
  }
  return name.substr(1, name.find('-', 1) - 1);
}

}  // namespace

std::optional<std::string_view> registryOfFontName(std::string_view name) { return fieldOfFontName(name, 12); }

std::optional<std::string_view> encodingOfFontName(std::string_view name) { return fieldOfFontName(name, 13); }
