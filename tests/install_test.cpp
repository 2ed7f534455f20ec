// The man pages as groff renders them, and what `cmake --install` puts under a prefix. With the
// viewer's tests, as the install holds kestrow-dump too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_support.h"

namespace {

TEST(ManPages, RenderWithoutWarnings) {
  if (std::system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs groff";
  for (const char* page : {"kestrow.1", "kestrow-dump.1"}) {
    const std::string path = std::string(KESTROW_SOURCE_DIR) + "/man/" + page;
    const ProcessResult result = runProcess({"/bin/sh", "-c", "groff -man -ww -z '" + path + "'"});
    EXPECT_EQ(result.status, 0) << page;
    EXPECT_EQ(result.err, "") << page;
    // man renders anything past ASCII as warnings and garbage on many terminals.
    const std::string text = readFileBytes(path);
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        << page;
  }
}

TEST(Install, PutsProgramsAndPagesUnderThePrefix) {
  TempDir prefix;
  const ProcessResult result = runProcess(
      {KESTROW_CMAKE_COMMAND, "--install", KESTROW_BINARY_DIR, "--prefix", prefix.path()});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  for (const char* file : {"bin/kestrow", "bin/kestrow-dump", "share/man/man1/kestrow.1.gz",
                           "share/man/man1/kestrow-dump.1.gz", "share/bash-completion/completions/kestrow",
                           "share/bash-completion/completions/kestrow-dump", "share/doc/kestrow/README.md",
                           "share/doc/kestrow/docs/manual.md", "share/doc/kestrow/docs/design.md",
                           "share/doc/kestrow/docs/fontx2.md",
                           "share/doc/kestrow/copyright", "share/doc/kestrow/changelog.gz",
                           "share/doc/kestrow/examples/sample.bdf"})
    EXPECT_TRUE(std::filesystem::exists(prefix.file(file))) << file;
  EXPECT_EQ(runProcess({prefix.file("bin/kestrow")}).out, "kestrow <in> <out>\n");
}

}  // namespace
