// Numbers in hex as users see them: codes and code point names.
#include "base/hex.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(Hex, CodePointNames) {
  const std::pair<char32_t, const char*> cases[] = {
      {0x0, "U+0000"}, {0x41, "U+0041"}, {0x3042, "U+3042"}, {0xFFFF, "U+FFFF"}, {0x1F600, "U+1F600"}, {0x10FFFF, "U+10FFFF"}};
  for (const auto& [c, name] : cases) EXPECT_EQ(codePointName(c), name);
}

}  // namespace
