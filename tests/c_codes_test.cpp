// The --c-codes header: its functions compiled and run by gcc, clang and g++ on small FONTX2
// files and on malformed UTF-8; its errors; and the firmware example drawing as kestrow-dump
// --text does, on small files and on real fonts.
#include "dump/c_codes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "job/exit_status.h"
#include "base/utf8.h"
#include "dump/dump_run.h"
#include "test_support.h"

namespace {

const std::string KESTROW = KESTROW_PATH;
const std::string DUMP = KESTROW_DUMP_PATH;
const std::string EXAMPLE = std::string(KESTROW_SOURCE_DIR) + "/examples/draw_text.c";
const std::string IPAG = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
const std::string UNIFONT_OTF = "/usr/share/fonts/opentype/unifont/unifont.otf";

// The compilers the header must satisfy, each as C99 or C++ with every warning an error. The
// programs run under AddressSanitizer, so a read past a buffer's end fails the run.
const std::vector<std::string> COMPILERS = {"gcc -std=c99", "clang -std=c99", "g++ -x c++ -std=c++17"};
const std::string FLAGS = " -Wall -Wextra -Werror -fsanitize=address,undefined -fno-sanitize-recover=all";

std::string compilerProgram(const std::string& compiler) { return compiler.substr(0, compiler.find(' ')); }

// A FONTX2 file's bytes: the header, for code kind 1 the blocks, then glyph g's row bytes
// (g * 37 + row * 11) & 0xFF, so that every glyph differs from its neighbours.
std::string fontxFile(int width, int height, const std::vector<std::pair<int, int>>& blocks, bool singleByte) {
  std::string bytes = "FONTX2TESTFONT";
  bytes += static_cast<char>(width);
  bytes += static_cast<char>(height);
  bytes += static_cast<char>(singleByte ? 0 : 1);
  int glyphs = 256;
  if (!singleByte) {
    bytes += static_cast<char>(blocks.size());
    glyphs = 0;
    for (const auto& [start, end] : blocks) {
      for (int value : {start, end}) {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>(value >> 8);
      }
      glyphs += end - start + 1;
    }
  }
  const int rowSize = (width + 7) / 8;
  for (int g = 0; g < glyphs; ++g)
    for (int row = 0; row < height; ++row)
      for (int b = 0; b < rowSize; ++b) bytes += static_cast<char>((g * 37 + row * 11 + b) & 0xFF);
  return bytes;
}

// A small pair, 10 pixels high: 256 glyphs 8 wide, and 12-wide glyphs in blocks that hold ASCII
// A and B, U+3042..U+3044 (あぃい by code point), U+3043 again (a later block's copy, never
// shown), and 8140 (U+3000 in Shift_JIS).
const std::vector<std::pair<int, int>> FULL_BLOCKS = {{0x41, 0x42}, {0x3042, 0x3044}, {0x3043, 0x3043}, {0x8140, 0x8140}};
std::string halfFile() { return fontxFile(8, 10, {}, true); }
std::string fullFile() { return fontxFile(12, 10, FULL_BLOCKS, false); }

// The C header kestrow-dump writes; fails the test when it does not.
std::string cCodesHeader(const std::vector<std::string>& args, const std::string& folder) {
  std::vector<std::string> argv = {DUMP};
  argv.insert(argv.end(), args.begin(), args.end());
  const ProcessResult made = runProcess(argv, {folder});
  EXPECT_EQ(made.status, DUMP_OK) << made.err;
  return made.out;
}

// Compiles the C files in `folder` with each compiler and runs the program with `args`: the
// standard output of each run, by compiler. A compiler that is not installed is left out.
std::vector<std::pair<std::string, std::string>> compileAndRun(const std::string& folder, const std::string& sources,
                                                               const std::vector<std::string>& args) {
  std::vector<std::pair<std::string, std::string>> outputs;
  for (const std::string& compiler : COMPILERS) {
    if (!haveProgram(compilerProgram(compiler))) continue;
    const ProcessResult built =
        runProcess({"/bin/sh", "-c", compiler + FLAGS + " -I. -o program " + sources}, {folder});
    EXPECT_EQ(built.status, 0) << compiler << "\n" << built.err;
    std::vector<std::string> argv = {folder + "/program"};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProcessResult ran = runProcess(argv, {folder});
    EXPECT_EQ(ran.status, 0) << compiler << "\n" << ran.err;
    outputs.emplace_back(compiler, ran.out);
  }
  return outputs;
}

// The functions of a header named `t`, driven from the command line: "next HEX" decodes the
// bytes (in a buffer of exactly their size and a NUL) and prints each code point and how far it
// moved; "code CP..." prints each code by t and by u, "v CP..." each code by v; "double CODE..."
// prints for each code whether t, u and v draw it from the double-byte file; "glyph FILE SIZE
// CODE..." reads SIZE bytes of FILE into a buffer of that size and prints each glyph's offset in
// it, or "-" for NULL.
constexpr const char* DRIVER = R"(#include <stdio.h>
#include <stdlib.h>
#include "t.h"
#include "t.h"
#include "u.h"
#include "v.h"
int other_unit(void);
int main(int argc, char **argv) {
  int i;
  if (argc > 2 && argv[1][0] == 'n') {
    size_t n = 0, length = strlen_(argv[2]) / 2;
    char *bytes = (char *)malloc(length + 1);
    const char *at = bytes;
    for (n = 0; n < length; ++n) {
      unsigned value;
      sscanf(argv[2] + 2 * n, "%2x", &value);
      bytes[n] = (char)value;
    }
    bytes[length] = 0;
    for (;;) {
      const char *before = at;
      uint32_t c = t_next(&at);
      printf("%lx/%d ", (unsigned long)c, (int)(at - before));
      if (c == 0) break;
    }
    printf("%lx\n", (unsigned long)t_next(&at));
    free(bytes);
  } else if (argc > 1 && argv[1][0] == 'c') {
    for (i = 2; i < argc; ++i) {
      uint32_t c = (uint32_t)strtoul(argv[i], NULL, 16);
      printf("%x %x\n", (unsigned)t_code(c), (unsigned)u_code(c));
    }
  } else if (argc > 1 && argv[1][0] == 'v') {
    for (i = 2; i < argc; ++i) printf("%x ", (unsigned)v_code((uint32_t)strtoul(argv[i], NULL, 16)));
    printf("\n");
  } else if (argc > 1 && argv[1][0] == 'd') {
    for (i = 2; i < argc; ++i) {
      const uint16_t code = (uint16_t)strtoul(argv[i], NULL, 16);
      printf("%d%d%d ", t_double_byte(code), u_double_byte(code), v_double_byte(code));
    }
    printf("\n");
  } else if (argc > 3 && argv[1][0] == 'g') {
    size_t size = (size_t)strtoul(argv[3], NULL, 10);
    uint8_t *file = (uint8_t *)malloc(size == 0 ? 1 : size);
    FILE *in = fopen(argv[2], "rb");
    if (in == NULL || fread(file, 1, size, in) != size) return 1;
    fclose(in);
    for (i = 4; i < argc; ++i) {
      const uint8_t *glyph = t_glyph(size == 0 ? NULL : file, size, (uint16_t)strtoul(argv[i], NULL, 16));
      if (glyph == NULL) printf("- ");
      else printf("%ld ", (long)(glyph - file));
    }
    printf("\n");
    free(file);
  }
  return other_unit();
}
)";

// A second unit that includes the headers too, for the link.
constexpr const char* OTHER_UNIT =
    "#include \"t.h\"\n#include \"u.h\"\n#include \"v.h\"\nint other_unit(void) { return 0; }\n";

class CCodesFunctions : public testing::Test {
 protected:
  void SetUp() override {
    writeFileBytes(dir_.file("half.fnt"), halfFile());
    writeFileBytes(dir_.file("full.fnt"), fullFile());
    // ASCII, あ, the ideographic space, a snowman and an emoji (no Shift_JIS code), a tab, a
    // half-width katakana, a line end.
    writeFileBytes(dir_.file("text.txt"), "A\xe3\x81\x82\xe3\x80\x80\xe2\x98\x83\xf0\x9f\x98\x80\t\xef\xbd\xb1\n");
    sjis_ = cCodesHeader({"--c-codes", "t", "text.txt", "full.fnt", "half.fnt"}, dir_.path());
    unicode_ = cCodesHeader({"--codes", "unicode", "--c-codes", "u", "text.txt", "half.fnt", "full.fnt"}, dir_.path());
    // Coded by Unicode, a text whose only lacking characters are U+FFFF and above: A, あ, U+FFFF,
    // an emoji.
    writeFileBytes(dir_.file("held.txt"), "A\xe3\x81\x82\xef\xbf\xbf\xf0\x9f\x98\x80");
    held_ = cCodesHeader({"--codes", "unicode", "--c-codes", "v", "held.txt", "half.fnt", "full.fnt"}, dir_.path());
    writeFileBytes(dir_.file("t.h"), sjis_);
    writeFileBytes(dir_.file("u.h"), unicode_);
    writeFileBytes(dir_.file("v.h"), held_);
    std::string driver = DRIVER;
    // No <string.h>: the headers must not need it, and the driver counts for itself.
    driver.replace(driver.find("int other_unit"), 0,
                   "static size_t strlen_(const char *s) { size_t n = 0; while (s[n]) ++n; return n; }\n");
    writeFileBytes(dir_.file("main.c"), driver);
    writeFileBytes(dir_.file("other.c"), OTHER_UNIT);
    for (const std::string& compiler : COMPILERS) {
      if (!haveProgram(compilerProgram(compiler))) continue;
      const std::string program = "program" + std::to_string(programs_.size());
      const ProcessResult built =
          runProcess({"/bin/sh", "-c", compiler + FLAGS + " -I. -o " + program + " main.c other.c"}, {dir_.path()});
      ASSERT_EQ(built.status, 0) << compiler << "\n" << built.err;
      programs_.emplace_back(compiler, dir_.file(program));
    }
    if (programs_.empty()) GTEST_SKIP() << "needs gcc, clang or g++";
  }

  // The program's output by each compiler, expected to be the same from all of them.
  std::string run(const std::vector<std::string>& args) {
    std::string first;
    for (const auto& [compiler, program] : programs_) {
      std::vector<std::string> argv = {program};
      argv.insert(argv.end(), args.begin(), args.end());
      const ProcessResult ran = runProcess(argv, {dir_.path()});
      EXPECT_EQ(ran.status, 0) << compiler << "\n" << ran.err;
      if (first.empty()) first = ran.out;
      EXPECT_EQ(ran.out, first) << compiler;
    }
    return first;
  }

  TempDir dir_;
  std::string sjis_, unicode_, held_;
  std::vector<std::pair<std::string, std::string>> programs_;  // compiler, program built by it
};

TEST_F(CCodesFunctions, NextDecodesUtf8AndStepsOverEachMalformedByte) {
  struct Case {
    const char* hex;
    const char* decoded;  // each code point / bytes moved, then the NUL (0/0) read twice
  };
  const Case cases[] = {
      {"", "0/0 0"},
      {"41", "41/1 0/0 0"},
      {"c3a9e38182f09f9880", "e9/2 3042/3 1f600/4 0/0 0"},
      {"7fc280efbfbdf48fbfbf", "7f/1 80/2 fffd/3 10ffff/4 0/0 0"},
      {"80bf41", "fffd/1 fffd/1 41/1 0/0 0"},           // continuation bytes alone
      {"c0afc1bf", "fffd/1 fffd/1 fffd/1 fffd/1 0/0 0"},  // overlong two-byte forms
      {"e080af", "fffd/1 fffd/1 fffd/1 0/0 0"},         // overlong three-byte form
      {"eda080ed9fbf", "fffd/1 fffd/1 fffd/1 d7ff/3 0/0 0"},  // a surrogate, then U+D7FF
      {"f4908080f5", "fffd/1 fffd/1 fffd/1 fffd/1 fffd/1 0/0 0"},  // above U+10FFFF
      {"f5808080f7bfbfbf", "fffd/1 fffd/1 fffd/1 fffd/1 fffd/1 fffd/1 fffd/1 fffd/1 0/0 0"},  // F5..F7 lead
      {"f08fbfbff0908080", "fffd/1 fffd/1 fffd/1 fffd/1 10000/4 0/0 0"},  // overlong four-byte form
      {"e381", "fffd/1 fffd/1 0/0 0"},                  // cut short by the NUL
      {"f09f98", "fffd/1 fffd/1 fffd/1 0/0 0"},
      {"e341", "fffd/1 41/1 0/0 0"},                    // cut short by ASCII
  };
  for (const Case& c : cases) EXPECT_EQ(run({"next", c.hex}), std::string(c.decoded) + "\n") << c.hex;
}

TEST_F(CCodesFunctions, CodeFindsTheTextsCharactersOnly) {
  // Shift_JIS: A from the single-byte file, U+3000 as 8140 and ｱ as b1; あ (82a0) is not in the
  // double-byte file, the snowman and the emoji have no code. Unicode: the code point itself,
  // but for the text's characters the files lack (U+3000, U+FF71, the snowman) and U+FFFF.
  EXPECT_EQ(run({"code", "41", "3000", "ff71", "3042", "2603", "1f600", "13000", "42", "9", "a", "fffe", "ffff",
                 "10000"}),
            "41 41\n8140 ffff\nb1 ffff\nffff 3042\nffff ffff\nffff ffff\nffff ffff\nffff 42\nffff 9\nffff a\n"
            "ffff fffe\nffff ffff\nffff ffff\n");
  // The table is 4 bytes a character found, and the comment and the closing line name the rest.
  EXPECT_NE(sjis_.find(": 3 characters found, a table of 12 bytes"), std::string::npos) << sjis_;
  EXPECT_NE(sjis_.find("static const uint16_t t_codes[3][2] = {\n    {0x0041, 0x0041},\n    {0x3000, 0x8140},\n"
                       "    {0xff71, 0x00b1},\n};\n"),
            std::string::npos);
  EXPECT_NE(sjis_.find("no glyph for 3 characters of the text:\n   U+3042 U+2603 U+1F600 */"), std::string::npos);
  EXPECT_EQ(unicode_.find("u_codes"), std::string::npos);
  EXPECT_NE(unicode_.find(": 2 characters found; a table of the 3 the files lack\n   (6 bytes)"), std::string::npos)
      << unicode_;
  EXPECT_NE(unicode_.find("static const uint16_t u_lacking[3] = {\n    0x2603, 0x3000, 0xff71,\n};\n"),
            std::string::npos);
  EXPECT_NE(unicode_.find("no glyph for 4 characters of the text:\n   U+3000 U+2603 U+1F600 U+FF71 */"),
            std::string::npos);
}

// Coded by Unicode, with no character lacking that a code could name (U+FFFF and the emoji have
// no code), the header needs no table: a code point below U+FFFF is its own code, and from
// U+FFFF up, in every plane, there is none.
TEST_F(CCodesFunctions, ACodePointBelowFFFFIsItsOwnCodeWhenNothingItCouldNameIsLacking) {
  EXPECT_NE(held_.find(": 2 characters found; no table (0 bytes)"), std::string::npos) << held_;
  EXPECT_EQ(held_.find("v_lacking"), std::string::npos);
  EXPECT_EQ(run({"v", "0", "41", "ff", "100", "3042", "fffe", "ffff", "10000", "1f600", "1fffe", "10ffff", "110000"}),
            "0 41 ff 100 3042 fffe ffff ffff ffff ffff ffff ffff \n");
}

// Every header's NAME_double_byte: below 0x100 the single-byte file (none of these texts has a
// code there that the single-byte file leaves blank), from 0x100 up the double-byte file, the
// code that stands for none included.
TEST_F(CCodesFunctions, TheDoubleByteFileDrawsEveryCodeFrom100Up) {
  EXPECT_EQ(run({"double", "0", "41", "a0", "ff", "100", "101", "3042", "8140", "fffe", "ffff"}),
            "000 000 000 000 111 111 111 111 111 111 \n");
}

TEST_F(CCodesFunctions, GlyphWalksTheFileAndNeverPastItsSize) {
  const std::string full = std::to_string(fullFile().size());
  const std::string half = std::to_string(halfFile().size());
  // Double-byte: 4 blocks, glyphs of 20 bytes from offset 34; the first block with 3043 has it.
  EXPECT_EQ(run({"glyph", "full.fnt", full, "41", "42", "3042", "3043", "3044", "8140", "43", "3045", "0", "ffff"}),
            "34 54 74 94 114 154 - - - - \n");
  // Single-byte: 256 glyphs of 10 bytes from offset 17; a code above ff is none of them.
  EXPECT_EQ(run({"glyph", "half.fnt", half, "0", "41", "ff", "100", "3042"}), "17 667 2567 - - \n");
  // Shorter than the header says, by a byte or into the header: no glyph at all, nothing read
  // past the end (the sanitizer would fail the run).
  for (const std::string& size : {std::to_string(fullFile().size() - 1), std::string("33"), std::string("17"),
                                  std::string("0")})
    EXPECT_EQ(run({"glyph", "full.fnt", size, "41", "3042", "8140"}), "- - - \n") << size;
  EXPECT_EQ(run({"glyph", "half.fnt", std::to_string(halfFile().size() - 1), "0", "41"}), "- - \n");
  // Not FONTX2, a block that ends before it starts, an unknown code kind.
  std::string broken = fullFile();
  broken[5] = '3';
  writeFileBytes(dir_.file("magic.fnt"), broken);
  EXPECT_EQ(run({"glyph", "magic.fnt", full, "41"}), "- \n");
  broken = fullFile();
  broken[18 + 4 + 2] = 0x41;  // the second block ends at 3041
  writeFileBytes(dir_.file("backwards.fnt"), broken);
  EXPECT_EQ(run({"glyph", "backwards.fnt", full, "41", "8140"}), "- - \n");
  broken = fullFile();
  broken[16] = 2;
  writeFileBytes(dir_.file("kind.fnt"), broken);
  EXPECT_EQ(run({"glyph", "kind.fnt", full, "41"}), "- \n");
  // Cells of no pixels: a glyph of 0 bytes is no glyph (and no division by its size).
  const std::string narrow = fontxFile(0, 10, FULL_BLOCKS, false);
  writeFileBytes(dir_.file("narrow.fnt"), narrow);
  EXPECT_EQ(run({"glyph", "narrow.fnt", std::to_string(narrow.size()), "41", "8140"}), "- - \n");
  const std::string flat = fontxFile(8, 0, {}, true) + std::string(256, '\0');
  writeFileBytes(dir_.file("flat.fnt"), flat);
  EXPECT_EQ(run({"glyph", "flat.fnt", std::to_string(flat.size()), "0", "41"}), "- - \n");
}

// Bad names, bad text, files that are no pair, files that cannot be read: a message on standard
// error, nothing on standard output, and kestrow-dump's status for it.
TEST(CCodes, RefusesWhatCannotMakeAHeader) {
  TempDir dir;
  writeFileBytes(dir.file("half.fnt"), halfFile());
  writeFileBytes(dir.file("full.fnt"), fullFile());
  writeFileBytes(dir.file("tall.fnt"), fontxFile(12, 12, FULL_BLOCKS, false));
  writeFileBytes(dir.file("text.txt"), "A\n");
  writeFileBytes(dir.file("latin1.txt"), "ab\xe9t\xe9\n");
  writeFileBytes(dir.file("cut.txt"), "a\xe3\x81");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // the whole of standard error, or its start when it ends in "..."
  };
  const std::vector<Case> cases = {
      {{"--c-codes", "1x", "text.txt", "half.fnt"}, DUMP_USAGE, "kestrow-dump: --c-codes 1x: a name is a letter, ..."},
      {{"--c-codes", "text_", "text.txt", "half.fnt"}, DUMP_USAGE,
       "kestrow-dump: --c-codes text_: the header would define text__next, and a name that holds __ is ..."},
      {{"--c-codes", "int", "text.txt", "half.fnt"}, DUMP_USAGE, "kestrow-dump: --c-codes int: it is a keyword..."},
      {{"--c-codes", "FONT_NO_CODE", "text.txt", "half.fnt"}, DUMP_USAGE,
       "kestrow-dump: --c-codes FONT_NO_CODE: the header of another name would define it as a macro\n..."},
      {{"--c-array", "FONT_CODES_H", "half.fnt"}, DUMP_USAGE, "kestrow-dump: --c-array FONT_CODES_H: the header of..."},
      // title's guard and macros are TITLE_CODES_H and TITLE_NO_CODE: no other spelling may have them.
      {{"--c-codes", "TITLE", "text.txt", "half.fnt"}, DUMP_USAGE,
       "kestrow-dump: --c-codes TITLE: write the name in small letters (title): its macros are the name in capitals "
       "(TITLE_NO_CODE), the same for every spelling of it\n..."},
      {{"--c-codes", "t", "text.txt"}, DUMP_USAGE, "usage: kestrow-dump FILE [CODE...]\n..."},
      {{"--codes", "jis", "--c-codes", "t", "text.txt", "half.fnt"}, DUMP_USAGE,
       "kestrow-dump: --codes jis: the codes are sjis (Shift_JIS, the default) or unicode (code points)\n..."},
      {{"--codes", "unicode", "--c-array", "t", "half.fnt"}, DUMP_USAGE,
       "kestrow-dump: --codes goes with a check, --pair, --text, --png and --c-codes, not with --c-array\n..."},
      {{"--c-codes", "t", "latin1.txt", "half.fnt", "full.fnt"}, DUMP_CHECK_FAILED,
       "latin1.txt is not UTF-8 text: the byte e9 at offset 2 begins no character\n"},
      // Cut short at its end, inside a character.
      {{"--c-codes", "t", "cut.txt", "half.fnt", "full.fnt"}, DUMP_CHECK_FAILED,
       "cut.txt is not UTF-8 text: the byte e3 at offset 1 begins no character\n"},
      {{"--c-codes", "t", "absent.txt", "half.fnt"}, DUMP_CHECK_FAILED,
       "cannot read absent.txt: No such file or directory\n"},
      {{"--c-codes", "t", "text.txt", "absent.fnt"}, DUMP_CHECK_FAILED,
       "cannot open absent.fnt: No such file or directory\n"},
      {{"--c-codes", "t", "text.txt", "full.fnt", "tall.fnt"}, DUMP_CHECK_FAILED,
       "not a pair: full.fnt and tall.fnt are both code kind 1 (double-byte)\n"},
      {{"--c-codes", "t", "text.txt", "tall.fnt", "half.fnt"}, DUMP_CHECK_FAILED,
       "not a pair: half.fnt is 10 pixels high, tall.fnt 12; the two files of a pair have the same height\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {DUMP};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProcessResult result = runProcess(argv, {dir.path()});
    const std::string what = c.args[0] + " " + c.args[1];
    EXPECT_EQ(result.status, c.status) << what;
    EXPECT_EQ(result.out, "") << what;
    if (c.err.size() > 3 && c.err.substr(c.err.size() - 3) == "...")
      EXPECT_EQ(result.err.rfind(c.err.substr(0, c.err.size() - 3), 0), 0u) << what << "\n" << result.err;
    else
      EXPECT_EQ(result.err, c.err) << what;
  }
  // A text on standard input, named so; the characters the files lack in the closing line.
  const ProcessResult piped = runProcess({"/bin/sh", "-c", "printf 'A\\342\\230\\203B' | " + DUMP +
                                                             " --c-codes t - half.fnt"},
                                         {dir.path()});
  EXPECT_EQ(piped.status, DUMP_OK);
  EXPECT_EQ(piped.err, "no glyph for 1 characters of standard input, the first U+2603\n");
  EXPECT_EQ(piped.out.rfind("/* The characters of standard input, for firmware", 0), 0u) << piped.out;
}

// --codes unicode reads the codes as code points: a kind 0 file's é (e9) and the double-byte
// file's あ (3042), which Shift_JIS reads as neither; ASCII from the double-byte file when there
// is no single-byte one. Without --codes the run is today's, whatever the file holds.
TEST(CCodes, TextAndCheckReadUnicodeCodes) {
  TempDir dir;
  writeFileBytes(dir.file("half.fnt"), halfFile());
  writeFileBytes(dir.file("full.fnt"), fullFile());
  const std::string text = "A\xe3\x81\x82\xc3\xa9";
  const ProcessResult sjis = runProcess({DUMP, "--text", text, "half.fnt", "full.fnt"}, {dir.path()});
  EXPECT_EQ(sjis.status, DUMP_CHECK_FAILED);
  EXPECT_NE(sjis.out.find("no glyph for 2 characters, the first U+3042: drawn as empty boxes\n"), std::string::npos);
  const ProcessResult unicode =
      runProcess({DUMP, "--codes", "unicode", "--text", text, "half.fnt", "full.fnt"}, {dir.path()});
  EXPECT_EQ(unicode.status, DUMP_OK) << unicode.out;
  const ProcessResult alone = runProcess({DUMP, "--codes", "unicode", "--text", "AB", "full.fnt"}, {dir.path()});
  EXPECT_EQ(alone.status, DUMP_OK) << alone.out;
  EXPECT_EQ(alone.out.find('\n'), 24u);  // two glyphs of the double-byte file, 12 pixels each

  const ProcessResult check = runProcess({DUMP, "full.fnt"}, {dir.path()});
  const ProcessResult checkSjis = runProcess({DUMP, "--codes", "sjis", "full.fnt"}, {dir.path()});
  const ProcessResult checkUnicode = runProcess({DUMP, "--codes", "unicode", "full.fnt"}, {dir.path()});
  EXPECT_EQ(checkSjis.out, check.out);
  EXPECT_EQ(checkUnicode.out.find("codes: Unicode code points, as --codes unicode says\n"),
            check.out.find("note: "));  // the line stands where the notes begin
  const ProcessResult pair = runProcess({DUMP, "--codes", "unicode", "--pair", "half.fnt", "full.fnt"}, {dir.path()});
  EXPECT_EQ(pair.out, runProcess({DUMP, "--pair", "half.fnt", "full.fnt"}, {dir.path()}).out);
}

// Which characters count: C0 and C1 controls and DEL are passed over, their neighbours are
// characters; with no single-byte file a Unicode-coded double-byte file gives ASCII too, and no
// code below 0x100 is listed as the double-byte file's, as there is no other; the missing ones
// are named in the order of the text, and those a code could name (U+FFFE, not U+FFFF) are in
// the table.
TEST(CCodes, CountsTheCharactersAsADeviceDrawsThem) {
  TempDir dir;
  writeFileBytes(dir.file("full.fnt"), fullFile());  // holds A, B (41, 42), not 20, 7e, a0
  writeFileBytes(dir.file("text.txt"), "A \x1f\x7f\xc2\x80\xc2\x9f~B\xc2\xa0\t A\xef\xbf\xbe\xef\xbf\xbf\n");
  const ProcessResult made =
      runProcess({DUMP, "--codes", "unicode", "--c-codes", "u", "text.txt", "full.fnt"}, {dir.path()});
  EXPECT_EQ(made.status, DUMP_OK);
  EXPECT_EQ(made.err, "no glyph for 5 characters of text.txt, the first U+0020\n");
  EXPECT_NE(made.out.find(": 2 characters found; a table of the 4 the files lack"), std::string::npos) << made.out;
  EXPECT_NE(made.out.find("no glyph for 5 characters of the text:\n   U+0020 U+007E U+00A0 U+FFFE U+FFFF */"),
            std::string::npos)
      << made.out;
  EXPECT_NE(made.out.find("static const uint16_t u_lacking[4] = {\n    0x0020, 0x007e, 0x00a0, 0xfffe,\n};\n"),
            std::string::npos);
  EXPECT_EQ(made.out.find("u_double_byte_codes"), std::string::npos);
}

// The text's distinct characters, control characters passed over, as the header counts them.
std::size_t distinctCharacters(const std::string& text) {
  std::vector<char32_t> codePoints;
  std::size_t bad = 0;
  EXPECT_TRUE(decodeUtf8(text, codePoints, bad));
  std::set<char32_t> distinct;
  for (char32_t c : codePoints)
    if (c >= 0x20 && !(c >= 0x7F && c <= 0x9F)) distinct.insert(c);
  return distinct.size();
}

// The example program built against the headers kestrow-dump makes for the pair and the text,
// by each compiler, draws the text as kestrow-dump --text does, pixel for pixel (a lacking
// character an empty box in both); the header's table is 4 bytes a character found, and all but
// `lacking` of the text's characters are found.
void expectExampleDrawsAsTheDump(const std::string& folder, const std::string& half, const std::string& full,
                                 const std::string& codes, const std::string& text, std::size_t lacking = 0) {
  writeFileBytes(folder + "/text.txt", text);
  writeFileBytes(folder + "/half_font.h", cCodesHeader({"--c-array", "half_font", half}, folder));
  writeFileBytes(folder + "/full_font.h", cCodesHeader({"--c-array", "full_font", full}, folder));
  // The pair in either order.
  const std::string header = cCodesHeader({"--codes", codes, "--c-codes", "text", "text.txt", full, half}, folder);
  writeFileBytes(folder + "/text_codes.h", header);
  const std::size_t characters = distinctCharacters(text) - lacking;
  const std::size_t rows = [&] {
    std::size_t count = 0;
    for (std::size_t at = header.find("\n    {0x"); at != std::string::npos; at = header.find("\n    {0x", at + 1))
      ++count;
    return count;
  }();
  if (codes == "sjis") {
    EXPECT_EQ(rows, characters);
    EXPECT_NE(header.find(std::to_string(characters) + " characters found, a table of " +
                          std::to_string(4 * characters) + " bytes"),
              std::string::npos)
        << header.substr(0, 400);
  } else {
    EXPECT_EQ(rows, 0u);
    EXPECT_NE(header.find(std::to_string(characters) + " characters found; " +
                          (lacking == 0 ? "no table (0 bytes)" : "a table of the ")),
              std::string::npos)
        << header.substr(0, 400);
  }
  const ProcessResult dump = runProcess({DUMP, "--codes", codes, "--text", text, half, full}, {folder});
  ASSERT_EQ(dump.status, lacking == 0 ? DUMP_OK : DUMP_CHECK_FAILED) << dump.out;
  if (lacking > 0) {
    EXPECT_NE(dump.out.find("no glyph for " + std::to_string(lacking) + " characters"), std::string::npos) << dump.out;
  }
  ASSERT_GT(dump.out.size(), 100u);
  // The picture: the dump's lines up to its closing line.
  const std::string picture = dump.out.substr(0, lacking == 0 ? std::string::npos : dump.out.find("no glyph for "));
  const auto outputs = compileAndRun(folder, EXAMPLE, {text});
  if (outputs.empty()) GTEST_SKIP() << "needs gcc, clang or g++";
  for (const auto& [compiler, out] : outputs) EXPECT_EQ(out, picture) << compiler;
}

// The pair kestrow makes from `font` with `options`, coded by `codes`, cut to `text`, drawn by
// the example as by the dump.
void expectFirmwareOracle(const std::string& font, const std::vector<std::string>& options, const std::string& codes,
                          const std::string& text) {
  TempDir dir;
  writeFileBytes(dir.file("text.txt"), text);
  std::vector<std::string> kestrow = {KESTROW};
  if (codes != "sjis") kestrow.insert(kestrow.end(), {"--codes", codes});
  kestrow.insert(kestrow.end(), options.begin(), options.end());
  std::vector<std::string> full = kestrow, half = kestrow;
  full.insert(full.end(), {"--only", "text.txt", font, "full.fnt"});
  half.insert(half.end(), {"--single-byte", font, "half.fnt"});
  const ProcessResult fullMade = runProcess(full, {dir.path()});
  ASSERT_EQ(fullMade.status, EXIT_WRITTEN) << fullMade.out << fullMade.err;
  const ProcessResult halfMade = runProcess(half, {dir.path()});
  ASSERT_EQ(halfMade.status, EXIT_WRITTEN) << halfMade.out << halfMade.err;
  expectExampleDrawsAsTheDump(dir.path(), "half.fnt", "full.fnt", codes, text);
}

TEST(CCodesExample, DrawsSmallPairsAsTheDump) {
  TempDir dir;
  writeFileBytes(dir.file("half.fnt"), halfFile());
  writeFileBytes(dir.file("full.fnt"), fullFile());
  // Unicode: ASCII from the single-byte file, あぃい from the double-byte file, two lines.
  expectExampleDrawsAsTheDump(dir.path(), "half.fnt", "full.fnt", "unicode",
                              "A\xe3\x81\x83\xe3\x81\x82\n\xe3\x81\x84 B\xc3\xa9");
  // Shift_JIS: the ideographic space is 8140.
  expectExampleDrawsAsTheDump(dir.path(), "half.fnt", "full.fnt", "sjis", "AB\xe3\x80\x80\xef\xbd\xb1\nC");
}

// What a device draws for a character the files lack, or hold only blank where it is not a
// space, is an empty box, as in the dump: Shift_JIS あ (82a0, not in the double-byte file) and €
// (no code); coded by Unicode, £ blank in both files, the filler ぃ, ¬ blank in the single-byte
// file and absent from the other. ¢ and B, blank in the single-byte file, are the double-byte
// file's, listed in code order though ¢ comes first; Ā (0x100), the first code past the
// single-byte file's, is the double-byte file's too.
TEST(CCodesExample, DrawsLackingCharactersAsEmptyBoxesAsTheDump) {
  TempDir dir;
  std::string half = halfFile(),
              full = fontxFile(12, 10, {{0x41, 0x42}, {0xA2, 0xA3}, {0x3042, 0x3044}, {0x100, 0x100}}, false);
  for (const int code : {0x42, 0xA2, 0xA3, 0xAC}) half.replace(17 + code * 10, 10, 10, '\0');
  for (const int index : {3, 5}) full.replace(18 + 4 * 4 + index * 20, 20, 20, '\0');  // U+00A3, U+3043
  writeFileBytes(dir.file("half.fnt"), half);
  writeFileBytes(dir.file("full.fnt"), full);
  expectExampleDrawsAsTheDump(dir.path(), "half.fnt", "full.fnt", "sjis", "A\xe3\x81\x82\xe2\x82\xac", 2);
  expectExampleDrawsAsTheDump(dir.path(), "half.fnt", "full.fnt", "unicode",
                              "A\xc2\xa2\xc2\xa3\xe3\x81\x83\xe3\x81\x82\n\xc2\xac B\xc4\x80", 3);
  const std::string header = readFileBytes(dir.file("text_codes.h"));
  EXPECT_NE(header.find("static const uint16_t text_lacking[3] = {\n    0x00a3, 0x00ac, 0x3043,\n};\n"),
            std::string::npos)
      << header;
  EXPECT_NE(header.find("static const uint8_t text_double_byte_codes[2] = {\n    0x42, 0xa2,\n};\n"),
            std::string::npos);
}

// A font with glyphs on every other code point from U+4E00, and a text of the characters between
// them: every one is lacking, in either coding, though files laid out by code fill the gaps with
// blank glyphs (all of them for Unicode codes, those between runs of Shift_JIS codes otherwise).
TEST(CCodes, BlankFillersAreNoGlyphs) {
  TempDir dir;
  std::string bdf = "STARTFONT 2.1\nFONT -test-fill-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
                    "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"
                    "CHARS 300\n";
  std::string text;
  for (int g = 0; g < 300; ++g) {
    bdf += "STARTCHAR g\nENCODING " + std::to_string(0x4E00 + 2 * g) + "\nBBX 8 8 0 0\nBITMAP\n";
    for (int row = 0; row < 8; ++row) bdf += "81\n";
    bdf += "ENDCHAR\n";
    if (g < 299) appendUtf8(text, static_cast<char32_t>(0x4E01 + 2 * g));
  }
  writeFileBytes(dir.file("font.bdf"), bdf + "ENDFONT\n");
  writeFileBytes(dir.file("text.txt"), text);
  for (const std::string codes : {"sjis", "unicode"}) {
    const ProcessResult made = runProcess({KESTROW, "--codes", codes, "font.bdf", "font.fnt"}, {dir.path()});
    ASSERT_EQ(made.status, EXIT_WRITTEN) << made.out;
    const ProcessResult shown = runProcess({DUMP, "--codes", codes, "--text", text, "font.fnt"}, {dir.path()});
    EXPECT_EQ(shown.status, DUMP_CHECK_FAILED) << codes;
    EXPECT_NE(shown.out.find("no glyph for 299 characters, the first U+4E01"), std::string::npos) << codes;
    const ProcessResult header =
        runProcess({DUMP, "--codes", codes, "--c-codes", "t", "text.txt", "font.fnt"}, {dir.path()});
    EXPECT_EQ(header.err, "no glyph for 299 characters of text.txt, the first U+4E01\n") << codes;
    EXPECT_NE(header.out.find(": 0 characters found"), std::string::npos) << codes;
  }
}

// Kana, kanji, ASCII and half-width katakana, on two lines.
const std::string JAPANESE_TEXT =
    "\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf\xe4\xb8\x96\xe7\x95\x8c Hello, 2024!\n"
    "\xe3\x82\xab\xe3\x82\xbf\xe3\x82\xab\xe3\x83\x8a \xef\xbd\xb6\xef\xbe\x80\xef\xbd\xb6\xef\xbe\x85 "
    "\xe6\xbc\xa2\xe5\xad\x97 OK";

TEST(CCodesExample, IpaGothicPairAt16PixelsDrawsAsTheDump) {
  if (!haveFile(IPAG)) GTEST_SKIP() << "needs Debian's fonts-ipafont-gothic";
  expectFirmwareOracle(IPAG, {"--size", "16"}, "sjis", JAPANESE_TEXT);
}

TEST(CCodesExample, UnifontCodedByUnicodeDrawsAsTheDump) {
  if (!haveFile(UNIFONT_OTF)) GTEST_SKIP() << "needs Debian's fonts-unifont";
  // Greek, Cyrillic, kana and CJK beside ASCII and Latin-1. The OpenType unifont, as a bitmap font
  // has no single-byte companion of its own to make.
  expectFirmwareOracle(UNIFONT_OTF, {"--size", "16"}, "unicode",
                       "\xce\x91\xce\xb2\xce\xb3 \xd0\x96\xd0\xb8\xd0\xb7\xd0\xbd\xd1\x8c "
                       "\xe3\x81\x8b\xe3\x81\xaa \xe6\xbc\xa2\xe5\xad\x97\nCaf\xc3\xa9 \xc3\x97 1");
}

}  // namespace
