// The C header: which names it refuses, and that it compiles in C and C++, warning-free, however
// it is used, whatever the path it names.
#include "dump/c_array.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

const std::string KESTROW = KESTROW_PATH;
const std::string DUMP = KESTROW_DUMP_PATH;
const std::string SAMPLE = std::string(KESTROW_SOURCE_DIR) + "/examples/sample.bdf";

TEST(CArray, RefusesNamesThatDoNotCompileOrCollide) {
  const char* refused[] = {
      "", "1font", "my-font", "x y", "caf\xc3\xa9",                    // no identifier
      "_Atomic", "_Alignas", "_Bool", "_x", "__attribute__", "__int128",  // reserved
      "a__b", "font_",                                                 // __, here or in FONT__SIZE
      "static", "int", "class", "and", "char16_t", "constexpr", "typeof", "bool", "true",  // keywords
      "__STDC__", "__FILE__", "linux", "unix", "main",                 // predefined, or the program's
      "uint8_t", "UINT8_MAX", "int_least16_t", "intptr_t", "SIZE_MAX", "WINT_WIDTH", "INT8_C",  // <stdint.h>
      "uint24_t", "INT24_MAX",                                          // reserved for it
      "FONT_SIZE", "FONT_FONTX2_H",                                    // another header's macros
      "Font16", "ILGZ16XB", "Font_SIZE", "fonT", "A", "Z",             // capitals: font16's macros
  };
  for (const char* name : refused)
    EXPECT_EQ(cArrayNameProblem(name).rfind(std::string("--c-array ") + name + ": ", 0), 0u) << name;
  for (const char* name : {"font", "sample_font", "font16", "f", "ilgz16xb", "size", "int8", "wchar", "font_size"})
    EXPECT_EQ(cArrayNameProblem(name), "") << name;
  EXPECT_EQ(cArrayNameProblem("_Atomic"),
            "--c-array _Atomic: a name that begins with _ or holds __ is reserved for the compiler");
  // Two spellings of one name would define the same macros, and their headers could not meet.
  EXPECT_EQ(cArrayNameProblem("Font16"),
            "--c-array Font16: write the name in small letters (font16): its macros are the name in capitals "
            "(FONT16_SIZE), the same for every spelling of it");
  // Font_SIZE is no other header's macro (those are in capitals): it is refused for its capitals.
  EXPECT_EQ(cArrayNameProblem("Font_SIZE"),
            "--c-array Font_SIZE: write the name in small letters (font_size): its macros are the name in capitals "
            "(FONT_SIZE_SIZE), the same for every spelling of it");
}

// A path in a header's comment: */ and /* broken so that the comment does not end or nest, ?? so
// that it begins no trigraph, and control characters (NUL, 1F, DEL, a newline) written as \xNN;
// anything else, bytes of UTF-8 too, as it is.
TEST(CArray, ACommentHoldsAnyPathSafely) {
  const struct {
    std::string path, comment;
  } cases[] = {
      {"a*/b/*c", "a*\\/b/\\*c"},
      {"d?\?/e", "d?\\?/e"},
      {std::string("\0\x1f\x7f\n", 4), "\\x00\\x1f\\x7f\\x0a"},
      {" ~?*/\xc3\xa9", " ~?*\\/\xc3\xa9"},
  };
  for (const auto& c : cases) EXPECT_EQ(commentSafe(c.path), c.comment) << c.path;
}

// Every macro the compilers define once <stdint.h> is included, asked of each compiler itself,
// is refused: those that begin with _ as reserved, the others by name.
TEST(CArray, RefusesEveryMacroTheCompilersDefineWithStdint) {
  TempDir dir;
  writeFileBytes(dir.file("s.c"), "#include <stdint.h>\n");
  int asked = 0;
  for (const char* compiler : {"gcc -std=c99", "gcc -std=gnu11", "clang -std=gnu17", "g++ -x c++ -std=gnu++20"}) {
    const std::string program = std::string(compiler).substr(0, std::string(compiler).find(' '));
    if (!haveProgram(program)) continue;
    const ProcessResult macros = runProcess({"/bin/sh", "-c", std::string(compiler) + " -dM -E s.c"}, {dir.path()});
    ASSERT_EQ(macros.status, 0) << compiler;
    std::istringstream lines(macros.out);
    std::string define, name;
    int count = 0;
    while (lines >> define >> name) {
      std::getline(lines, define);
      name = name.substr(0, name.find('('));
      EXPECT_NE(cArrayNameProblem(name), "") << compiler << ": " << name;
      ++count;
    }
    EXPECT_GT(count, 100) << compiler;  // the list was read, not lost
    ++asked;
  }
  if (asked == 0) GTEST_SKIP() << "needs gcc, clang or g++";
}

// Headers of three names, from a file whose path holds */, /*, ??/ and a newline, compile with
// -Wall -Wextra -Werror in C (gcc, clang) and C++ (g++): one translation unit includes one header
// twice and uses the arrays, another includes them and uses none, and the two link together.
TEST(CArray, HeadersCompileAndLinkInCAndCpp) {
  TempDir dir;
  const std::string folder = dir.file("a*/* c ?\?");
  ASSERT_EQ(runProcess({"/bin/mkdir", "-p", folder}).status, 0);
  const std::string path = folder + "/\nd.fnt";
  ASSERT_EQ(runProcess({KESTROW, SAMPLE, path}).status, 0);
  const std::vector<std::string> names = {"sample_font", "size", "int8"};
  std::string includes, uses;
  for (const std::string& name : names) {
    const ProcessResult header = runProcess({DUMP, "--c-array", name, path});
    ASSERT_EQ(header.status, 0) << header.out;
    // The first */ is the one that closes the comment.
    const std::string close = "   Written by kestrow-dump --c-array. */\n";
    EXPECT_EQ(header.out.find("*/"), header.out.find(close) + close.size() - 3) << name;
    writeFileBytes(dir.file(name + ".h"), header.out);
    includes += "#include \"" + name + ".h\"\n";
    std::string upperName;
    for (char c : name) upperName += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    uses += "  if (fwrite(" + name + ", 1, " + upperName + "_SIZE, stdout) != sizeof " + name + ") return 1;\n";
  }
  writeFileBytes(dir.file("main.c"), "#include <stdio.h>\n" + includes + includes +
                                         "int unused_tu(void);\nint main(void) {\n" + uses + "  return unused_tu();\n}\n");
  writeFileBytes(dir.file("other.c"), includes + "int unused_tu(void) { return 0; }\n");
  const std::string expected = readFileBytes(path) + readFileBytes(path) + readFileBytes(path);
  int compiled = 0;
  for (const char* compiler : {"gcc -std=c99", "gcc -std=c11", "clang -std=c11", "g++ -x c++ -std=c++17"}) {
    const std::string program = std::string(compiler).substr(0, std::string(compiler).find(' '));
    if (!haveProgram(program)) continue;
    const ProcessResult built = runProcess(
        {"/bin/sh", "-c", std::string(compiler) + " -Wall -Wextra -Werror -o round main.c other.c && ./round > round.fnt"},
        {dir.path()});
    EXPECT_EQ(built.status, 0) << compiler << "\n" << built.err;
    EXPECT_EQ(readFileBytes(dir.file("round.fnt")), expected) << compiler;
    ++compiled;
  }
  if (compiled == 0) GTEST_SKIP() << "needs gcc, clang or g++";
}

}  // namespace
