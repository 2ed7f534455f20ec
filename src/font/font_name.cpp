// Reading the registry field of an X logical font name.
#include "font/font_name.h"

std::optional<std::string_view> registryOfFontName(std::string_view name) {
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  if (name.empty() || name.front() != '-') return std::nullopt;
  for (int field = 0; field < 12; ++field) {
    const std::size_t dash = name.find('-', 1);
    if (dash == std::string_view::npos) return std::nullopt;
    name.remove_prefix(dash);
  }
  return name.substr(1, name.find('-', 1) - 1);
}
