// The converter as a process: command line, messages, exit statuses and files.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace {

const std::string KESTROW = KESTROW_PATH;

const std::string TINY_FONT =
    "STARTFONT 2.1\nFONTBOUNDINGBOX 8 2 0 0\nCHARS 2\n"
    "STARTCHAR a\nENCODING 8481\nBBX 8 2 0 0\nBITMAP\n81\n42\nENDCHAR\n"
    "STARTCHAR b\nENCODING 8482\nBBX 8 2 0 0\nBITMAP\n18\n24\nENDCHAR\nENDFONT\n";

TEST(Kestrow, FewerThanTwoArgumentsPrintsUsageAndTouchesNothing) {
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), TINY_FONT);
  for (const auto& args : {std::vector<std::string>{KESTROW},
                           std::vector<std::string>{KESTROW, "in.bdf"}}) {
    const ProcessResult result = runProcess(args, {dir.path()});
    EXPECT_EQ(result.status, 19);
    EXPECT_EQ(result.out, "kestrow <in> <out>\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"in.bdf"});
  }
}

TEST(Kestrow, ArgumentsAfterTheSecondAreIgnored) {
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), TINY_FONT);
  const ProcessResult two = runProcess({KESTROW, "in.bdf", "two.fnt"}, {dir.path()});
  const ProcessResult three = runProcess({KESTROW, "in.bdf", "three.fnt", "extra", "more"}, {dir.path()});
  EXPECT_EQ(two.status, 0);
  EXPECT_EQ(three.status, two.status);
  EXPECT_EQ(three.out, two.out);
  EXPECT_EQ(readFileBytes(dir.file("three.fnt")), readFileBytes(dir.file("two.fnt")));
}

TEST(Kestrow, UnreadableInputIsNamedWithTheReason) {
  TempDir dir;
  struct Case {
    std::string input;
    std::string message;
  };
  const Case cases[] = {
      {"missing.bdf", "cannot open missing.bdf: No such file or directory\n"},
      {".", "\ncannot read .: Is a directory\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult result = runProcess({KESTROW, c.input, "out.fnt"}, {dir.path()});
    EXPECT_EQ(result.status, 1) << c.input;
    EXPECT_EQ(result.out, c.message);
    EXPECT_TRUE(folderEntries(dir.path()).empty()) << c.input;
  }
}

}  // namespace
