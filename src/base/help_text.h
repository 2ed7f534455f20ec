// A program's --help: each option's label and its help in two columns.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// "  LABEL" and the help's lines ("\n" between them) from column `column`, one a line; a label
// that leaves no space before the column stands on a line of its own.
std::string helpEntry(std::string_view label, std::string_view help, std::size_t column);
