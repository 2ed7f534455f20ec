// Laying out a program's --help in two columns.
#include "base/help_text.h"

#include <algorithm>

namespace {

// Two spaces put before every label; they count toward `column`, as the label's width is measured
// after them.
constexpr std::string_view INDENT = "  ";

}  // namespace

std::string helpEntry(std::string_view label, std::string_view help, std::size_t column) {
  std::string text(INDENT);
  text += label;
  // A label that reaches the column, such as a 22-character label with column 24 (24 with the
  // indent), puts its help on the next line, indented to the column.
  if (text.size() < column) {
    text.append(column - text.size(), ' ');
  } else {
    text += '\n';
    text.append(column, ' ');
  }
  // With <= an empty help still gives one line ending in a newline, and a help ending in "\n"
  // gives a last line of only spaces.
  for (std::size_t at = 0; at <= help.size();) {
    const std::size_t end = std::min(help.find('\n', at), help.size());
    if (at > 0) text.append(column, ' ');
    text.append(help.substr(at, end - at)).append(1, '\n');
    at = end + 1;
  }
  return text;
}
