// The two columns of a program's --help.
#include "base/help_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A label that leaves a space before the column shares the help's first line; one that does not
// stands alone. Every further line of the help starts at the column.
TEST(HelpText, TheHelpStartsAtTheColumnAndALongLabelStandsAlone) {
  const struct {
    std::string label, help;
    std::string entry;
  } cases[] = {
      {"--a", "one", "  --a   one\n"},
      {"--abc", "one\ntwo", "  --abc one\n        two\n"},
      {"--abcd", "one", "  --abcd\n        one\n"},
      {"--abcdefg", "one\ntwo", "  --abcdefg\n        one\n        two\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(helpEntry(c.label, c.help, 8), c.entry) << c.label;
}

}  // namespace
