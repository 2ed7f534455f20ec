// The converter's options and its Unicode, subset and single-byte conversions, as a process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/exit_status.h"
#include "font_oracle.h"
#include "test_support.h"

namespace {

const std::string KESTROW = KESTROW_PATH;
const std::string USAGE = "kestrow <in> <out>\n";

// 8x1 glyphs: 漢 い あ A, then WAVE DASH and FULLWIDTH TILDE, which share 8160.
const std::string UNICODE_FONT =
    "STARTFONT 2.1\nFONTBOUNDINGBOX 8 1 0 0\nSTARTPROPERTIES 1\nCHARSET_REGISTRY \"ISO10646\"\nENDPROPERTIES\n"
    "CHARS 6\n"
    "STARTCHAR kan\nENCODING 28450\nBBX 8 1 0 0\nBITMAP\n11\nENDCHAR\n"
    "STARTCHAR i\nENCODING 12356\nBBX 8 1 0 0\nBITMAP\n22\nENDCHAR\n"
    "STARTCHAR a\nENCODING 12354\nBBX 8 1 0 0\nBITMAP\n33\nENDCHAR\n"
    "STARTCHAR A\nENCODING 65\nBBX 8 1 0 0\nBITMAP\n44\nENDCHAR\n"
    "STARTCHAR wavedash\nENCODING 12316\nBBX 8 1 0 0\nBITMAP\n55\nENDCHAR\n"
    "STARTCHAR fullwidthtilde\nENCODING 65374\nBBX 8 1 0 0\nBITMAP\n66\nENDCHAR\nENDFONT\n";

std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (int v : values) text += static_cast<char>(v);
  return text;
}

TEST(KestrowOptions, HelpVersionAndWrongOptions) {
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), UNICODE_FONT);
  writeFileBytes(dir.file("bad.txt"), "ab\xe3\xff");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {{"--version"}, 0, "kestrow 0.4.0\n"},
      {{"--frob", "in.bdf", "out.fnt"}, EXIT_USAGE, "kestrow: unknown option --frob\n" + USAGE},
      {{"--charset"}, EXIT_USAGE, "kestrow: --charset needs jis, unicode or single\n" + USAGE},
      {{"--charset", "utf8", "in.bdf", "out.fnt"}, EXIT_USAGE,
       "kestrow: --charset utf8: the character set is jis, unicode or single\n" + USAGE},
      {{"--only="}, EXIT_USAGE, "kestrow: --only needs a file\n" + USAGE},
      {{"--name"}, EXIT_USAGE, "kestrow: --name needs a name\n" + USAGE},
      {{"--name", "NINECHARS", "in.bdf", "out.fnt"}, EXIT_USAGE,
       "kestrow: --name NINECHARS: a name is 1 to 8 characters from space to ~\n" + USAGE},
      {{"--name=\xc3\xa9", "in.bdf", "out.fnt"}, EXIT_USAGE,
       "kestrow: --name \xc3\xa9: a name is 1 to 8 characters from space to ~\n" + USAGE},
      {{"--only", "bad.txt", "--charset", "single", "in.bdf", "out.fnt"}, EXIT_USAGE,
       "kestrow: --only keeps double-byte characters: it does not go with --charset single\n" + USAGE},
      {{"--help=yes"}, EXIT_USAGE, "kestrow: --help takes no value\n" + USAGE},
      {{"--charset=unicode", "in.bdf"}, EXIT_USAGE, USAGE},
      {{"--only", "missing.txt", "in.bdf", "out.fnt"}, 1, "cannot read missing.txt: No such file or directory\n"},
      {{"--only", "bad.txt", "in.bdf", "out.fnt"}, 1,
       "bad.txt is not UTF-8 text: the byte e3 at offset 2 begins no character\n"},
      {{"--", "--in.bdf", "out.fnt"}, 1, "cannot open --in.bdf: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{KESTROW};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProcessResult result = runProcess(argv, {dir.path()});
    EXPECT_EQ(result.status, c.status) << c.args[0];
    EXPECT_EQ(result.out, c.out) << c.args[0];
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"bad.txt", "in.bdf"})) << c.args[0];
  }
  const ProcessResult help = runProcess({KESTROW, "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: kestrow [OPTION]... <in> <out>\n", 0), 0u);
  // Options after <in> are no options: they are the output path and what is ignored.
  EXPECT_EQ(runProcess({KESTROW, "in.bdf", "out.fnt", "--frob"}, {dir.path()}).status, 0);
}

// Each kept glyph under its CP932 code, in code order; no code, and a code an earlier glyph
// holds, left out and counted.
TEST(KestrowUnicode, ConvertsAUnicodeFontByCode) {
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), UNICODE_FONT);
  const ProcessResult result = runProcess({KESTROW, "in.bdf", "out.fnt"}, {dir.path()});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "8x1\n8abf                \r82a2                \r82a0                \r8160                \r"
            "\nskipped 1 glyphs with no Shift_JIS code, the first ENCODING 65\n"
            "\nskipped 1 glyphs whose Shift_JIS code an earlier glyph holds, the first ENCODING 65374\n"
            "\ntable:4\n");
  EXPECT_EQ(readFileBytes(dir.file("out.fnt")),
            "FONTX2CONVERT." + bytes({8, 1, 1, 4, 0x60, 0x81, 0x60, 0x81, 0xA0, 0x82, 0xA0, 0x82, 0xA2, 0x82, 0xA2,
                                      0x82, 0xBF, 0x8A, 0xBF, 0x8A, 0x55, 0x33, 0x22, 0x11}));
}

// --charset says how to read the ENCODING values, whatever the font says. Read as JIS codes,
// Unicode values land on other characters: あ (U+3042) on JIS 3042, 88c0.
TEST(KestrowUnicode, CharsetOptionOverridesTheFont) {
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), UNICODE_FONT);
  const ProcessResult jis = runProcess({KESTROW, "--charset", "jis", "in.bdf", "out.fnt"}, {dir.path()});
  EXPECT_EQ(jis.status, 0);
  EXPECT_EQ(jis.out, "8x1\ne841                \r88c2                \r88c0                \r"
                     "\nskipped 3 glyphs with no Shift_JIS code, the first ENCODING 65\n\ntable:3\n");
  std::string jisFont = UNICODE_FONT;
  jisFont.replace(jisFont.find("ISO10646"), 8, "JISX0208");
  writeFileBytes(dir.file("jis.bdf"), jisFont);
  ASSERT_EQ(runProcess({KESTROW, "--charset=unicode", "jis.bdf", "jis.fnt"}, {dir.path()}).status, 0);
  ASSERT_EQ(runProcess({KESTROW, "in.bdf", "unicode.fnt"}, {dir.path()}).status, 0);
  EXPECT_EQ(readFileBytes(dir.file("jis.fnt")), readFileBytes(dir.file("unicode.fnt")));
}

TEST(KestrowUnicode, OnlyKeepsTheCharactersOfAText) {
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), UNICODE_FONT);
  writeFileBytes(dir.file("only.txt"), "いう漢A\nい\n");  // う has no glyph; A and the newline no two-byte code
  const ProcessResult result = runProcess({KESTROW, "--only", "only.txt", "in.bdf", "out.fnt"}, {dir.path()});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "8x1\n8abf                \r82a2                \r"
            "\nskipped 1 glyphs with no Shift_JIS code, the first ENCODING 65\n"
            "\nskipped 1 glyphs whose Shift_JIS code an earlier glyph holds, the first ENCODING 65374\n"
            "\nkept 2 of 4 glyphs for the characters of only.txt\n"
            "\nno glyph for 1 characters of only.txt, the first U+3046\n"
            "\ntable:2\n");
  EXPECT_EQ(readFileBytes(dir.file("out.fnt")),
            "FONTX2CONVERT." + bytes({8, 1, 1, 2, 0xA2, 0x82, 0xA2, 0x82, 0xBF, 0x8A, 0xBF, 0x8A, 0x22, 0x11}));

  // A JIS X 0208 font cut the same way: its glyphs by code too.
  writeFileBytes(dir.file("jis.bdf"), "STARTFONT 2.1\nFONTBOUNDINGBOX 8 1 0 0\n"
                                      "ENCODING 13377\nBBX 8 1 0 0\nBITMAP\n11\nENDCHAR\n"    // 漢 3441: 8abf
                                      "ENCODING 9252\nBBX 8 1 0 0\nBITMAP\n22\nENDCHAR\n"     // い 2424: 82a2
                                      "ENCODING 9250\nBBX 8 1 0 0\nBITMAP\n33\nENDCHAR\nENDFONT\n");  // あ
  const ProcessResult jis = runProcess({KESTROW, "--only", "only.txt", "jis.bdf", "jis.fnt"}, {dir.path()});
  EXPECT_EQ(jis.status, 0);
  EXPECT_EQ(jis.out.substr(jis.out.find("\nkept")),
            "\nkept 2 of 3 glyphs for the characters of only.txt\n"
            "\nno glyph for 1 characters of only.txt, the first U+3046\n\ntable:2\n");
  EXPECT_EQ(readFileBytes(dir.file("jis.fnt")), readFileBytes(dir.file("out.fnt")));
}

// Single-byte fonts become code kind 0 files: 256 glyphs, the glyph for code c at index c.
TEST(KestrowSingleByte, EdgeCasesOfTheCodes) {
  const std::string header = "STARTFONT 2.1\nFONTBOUNDINGBOX 8 1 0 0\nSTARTPROPERTIES 1\nCHARSET_REGISTRY \"JISX0201.1976\"\n"
                             "ENDPROPERTIES\n";
  const auto glyph = [](int encoding, const char* row) {
    return "STARTCHAR g\nENCODING " + std::to_string(encoding) + "\nBBX 8 1 0 0\nBITMAP\n" + row + "\nENDCHAR\n";
  };
  const auto file = [](std::string name, std::initializer_list<std::pair<int, int>> glyphs) {
    std::string bytes = "FONTX2" + name + std::string("\x08\x01\x00", 3) + std::string(256, '\0');
    for (auto [code, byte] : glyphs) bytes[17 + static_cast<std::size_t>(code)] = static_cast<char>(byte);
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string glyphs;
    std::string out;
    std::string file;
  };
  const Case cases[] = {
      {"codes 0 and 255, 256 and -1 left out, 41 twice", {},
       glyph(0, "01") + glyph(255, "02") + glyph(256, "ee") + glyph(-1, "ee") + glyph(65, "03") + glyph(65, "04"),
       "8x1\n0                \rff                \r41                \r"
       "\nskipped 2 glyphs with no single-byte code, the first ENCODING 256\n"
       "\nskipped 1 glyphs whose single-byte code an earlier glyph holds, the first ENCODING 65\n"
       "\nsingle-byte:3\n",
       file("CONVERT.", {{0, 1}, {255, 2}, {0x41, 3}})},
      {"no glyphs", {}, "", "8x1\n\nsingle-byte:0\n", file("CONVERT.", {})},
      {"a name", {"--name", "ANK 8x1"}, glyph(0xB1, "81"), "8x1\nb1                \r\nsingle-byte:1\n",
       file("ANK 8x1 ", {{0xB1, 0x81}})},
      {"a box that differs", {}, "STARTCHAR g\nENCODING 66\nBBX 7 1 0 0\nBITMAP\nfe\nENDCHAR\n",
       "8x1\n42                \r\nerror : 66\n\nsingle-byte:1\n", file("CONVERT.", {{0x42, 0xFE}})},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeFileBytes(dir.file("in.bdf"), header + c.glyphs + "ENDFONT\n");
    std::vector<std::string> argv{KESTROW};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.insert(argv.end(), {"in.bdf", "out.fnt"});
    const ProcessResult result = runProcess(argv, {dir.path()});
    EXPECT_EQ(result.status, 0) << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_TRUE(readFileBytes(dir.file("out.fnt")) == c.file) << c.name;
  }
}

// The character set comes from the registry (ISO 8859 here) or --charset single; --only does
// not go with a single-byte font, which is found out at its first glyph.
TEST(KestrowSingleByte, CharsetAndOnly) {
  TempDir dir;
  const std::string glyphs = "FONTBOUNDINGBOX 8 1 0 0\nENCODING 233\nBBX 8 1 0 0\nBITMAP\n18\nENDCHAR\nENDFONT\n";
  writeFileBytes(dir.file("latin1.bdf"), "CHARSET_REGISTRY \"ISO8859\"\n" + glyphs);
  writeFileBytes(dir.file("plain.bdf"), glyphs);
  writeFileBytes(dir.file("only.txt"), "\xc3\xa9");  // é
  ASSERT_EQ(runProcess({KESTROW, "latin1.bdf", "latin1.fnt"}, {dir.path()}).status, 0);
  ASSERT_EQ(runProcess({KESTROW, "--charset", "single", "plain.bdf", "plain.fnt"}, {dir.path()}).status, 0);
  const std::string written = readFileBytes(dir.file("latin1.fnt"));
  EXPECT_EQ(written.size(), 17u + 256u);
  EXPECT_EQ(written[17 + 233], '\x18');
  EXPECT_EQ(readFileBytes(dir.file("plain.fnt")), written);

  const ProcessResult only = runProcess({KESTROW, "--only", "only.txt", "latin1.bdf", "out.fnt"}, {dir.path()});
  EXPECT_EQ(only.status, EXIT_USAGE);
  EXPECT_EQ(only.out, "8x1\nkestrow: --only keeps double-byte characters; latin1.bdf is a single-byte font\n" + USAGE);
  EXPECT_EQ(folderEntries(dir.path()),
            (std::vector<std::string>{"latin1.bdf", "latin1.fnt", "only.txt", "plain.bdf", "plain.fnt"}));
}

}  // namespace
