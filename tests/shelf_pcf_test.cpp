// Every PCF font on the machine, converted directly and through pcf2bdf: a shelf test, run by the
// full test command and left out of the everyday one (ctest -LE shelf).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

const std::string KESTROW = KESTROW_PATH;
const std::string MISC_FONTS = "/usr/share/fonts/X11/misc";

int shell(const std::string& command) { return std::system(command.c_str()); }

Converted convert(const std::vector<std::string>& options, const std::string& input, const std::string& output) {
  return convertWith(KESTROW, options, input, output);
}

// Every PCF font on the machine: `kestrow F.pcf.gz` prints and writes what `pcf2bdf -o F.bdf
// F.pcf.gz && kestrow F.bdf` does, with and without --place.
TEST(ShelfPcf, EveryPcfFontConvertsExactlyAsThroughPcf2bdf) {
#ifndef KESTROW_HAVE_FREETYPE
  GTEST_SKIP() << "kestrow is built without FreeType";
#endif
  std::vector<std::string> fonts;
  if (std::filesystem::is_directory(MISC_FONTS))
    for (const auto& entry : std::filesystem::directory_iterator(MISC_FONTS))
      if (entry.path().string().ends_with(".pcf.gz")) fonts.push_back(entry.path().string());
  if (!haveProgram("pcf2bdf") || fonts.empty()) GTEST_SKIP() << "needs Debian's pcf2bdf and xfonts-* packages";
  TempDir dir;
  int compared = 0;
  for (const std::string& font : fonts) {
    ASSERT_EQ(shell("pcf2bdf -o '" + dir.file("f.bdf") + "' '" + font + "'"), 0) << font;
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--place"}}) {
      unlink(dir.file("a.fnt").c_str());
      unlink(dir.file("b.fnt").c_str());
      const Converted viaBdf = convert(options, dir.file("f.bdf"), dir.file("a.fnt"));
      const Converted direct = convert(options, font, dir.file("b.fnt"));
      EXPECT_EQ(direct.status, viaBdf.status) << font;
      EXPECT_EQ(direct.out, viaBdf.out) << font;
      EXPECT_EQ(direct.file, viaBdf.file) << font;
      ++compared;
    }
  }
  RecordProperty("compared", compared);
  std::printf("compared %d conversions of %zu PCF fonts with their pcf2bdf forms\n", compared, fonts.size());
}

}  // namespace
