// The converter's character sets as a process: Unicode, JIS X 0208 and single-byte fonts, a
// character set it does not convert, --only's subset and --codes unicode.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "job/exit_status.h"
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

// Each kept glyph under its CP932 code, in code order; no code, and a code an earlier glyph
// holds, left out and counted.
TEST(KestrowUnicode, ConvertsAUnicodeFontByCode) {
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), UNICODE_FONT);
  const ProcessResult result = runProcess({KESTROW, "in.bdf", "out.fnt"}, {dir.path()});
  EXPECT_EQ(result.status, EXIT_WRITTEN);
  EXPECT_EQ(result.out,
            "8x1\n8abf                \r82a2                \r82a0                \r8160                \r"
            "\nskipped 1 glyphs with no Shift_JIS code, the first ENCODING 65\n"
            "\nskipped 1 glyphs whose Shift_JIS code an earlier glyph holds, the first ENCODING 65374\n"
            "\ntable:4\n");
  EXPECT_EQ(readFileBytes(dir.file("out.fnt")),
            "FONTX2CONVERT." + byteString({8, 1, 1, 4, 0x60, 0x81, 0x60, 0x81, 0xA0, 0x82, 0xA0, 0x82, 0xA2, 0x82, 0xA2,
                                      0x82, 0xBF, 0x8A, 0xBF, 0x8A, 0x55, 0x33, 0x22, 0x11}));
}

// --charset says how to read the ENCODING values, whatever the font says. Read as JIS codes,
// Unicode values land on other characters: あ (U+3042) on JIS 3042, 88c0.
TEST(KestrowUnicode, CharsetOptionOverridesTheFont) {
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), UNICODE_FONT);
  const ProcessResult jis = runProcess({KESTROW, "--charset", "jis", "in.bdf", "out.fnt"}, {dir.path()});
  EXPECT_EQ(jis.status, EXIT_WRITTEN);
  EXPECT_EQ(jis.out, "8x1\ne841                \r88c2                \r88c0                \r"
                     "\nskipped 3 glyphs with no Shift_JIS code, the first ENCODING 65\n\ntable:3\n");
  std::string jisFont = UNICODE_FONT;
  jisFont.replace(jisFont.find("ISO10646"), 8, "JISX0208");
  writeFileBytes(dir.file("jis.bdf"), jisFont);
  ASSERT_EQ(runProcess({KESTROW, "--charset=unicode", "jis.bdf", "jis.fnt"}, {dir.path()}).status, EXIT_WRITTEN);
  ASSERT_EQ(runProcess({KESTROW, "in.bdf", "unicode.fnt"}, {dir.path()}).status, EXIT_WRITTEN);
  EXPECT_EQ(readFileBytes(dir.file("jis.fnt")), readFileBytes(dir.file("unicode.fnt")));
}

TEST(KestrowUnicode, OnlyKeepsTheCharactersOfAText) {
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), UNICODE_FONT);
  // う has no glyph, and is counted once however often it comes; A and the newline have no
  // two-byte code.
  writeFileBytes(dir.file("only.txt"), "いう漢A\nいう\n");
  const ProcessResult result = runProcess({KESTROW, "--only", "only.txt", "in.bdf", "out.fnt"}, {dir.path()});
  EXPECT_EQ(result.status, EXIT_WRITTEN);
  EXPECT_EQ(result.out,
            "8x1\n8abf                \r82a2                \r"
            "\nskipped 1 glyphs with no Shift_JIS code, the first ENCODING 65\n"
            "\nskipped 1 glyphs whose Shift_JIS code an earlier glyph holds, the first ENCODING 65374\n"
            "\nkept 2 of 4 glyphs for the characters of only.txt\n"
            "\nno glyph for 1 characters of only.txt, the first U+3046\n"
            "\ntable:2\n");
  EXPECT_EQ(readFileBytes(dir.file("out.fnt")),
            "FONTX2CONVERT." + byteString({8, 1, 1, 2, 0xA2, 0x82, 0xA2, 0x82, 0xBF, 0x8A, 0xBF, 0x8A, 0x22, 0x11}));

  // A JIS X 0208 font cut the same way: its glyphs by code too.
  writeFileBytes(dir.file("jis.bdf"), "STARTFONT 2.1\nFONTBOUNDINGBOX 8 1 0 0\n"
                                      "ENCODING 13377\nBBX 8 1 0 0\nBITMAP\n11\nENDCHAR\n"    // 漢 3441: 8abf
                                      "ENCODING 9252\nBBX 8 1 0 0\nBITMAP\n22\nENDCHAR\n"     // い 2424: 82a2
                                      "ENCODING 9250\nBBX 8 1 0 0\nBITMAP\n33\nENDCHAR\nENDFONT\n");  // あ
  const ProcessResult jis = runProcess({KESTROW, "--only", "only.txt", "jis.bdf", "jis.fnt"}, {dir.path()});
  EXPECT_EQ(jis.status, EXIT_WRITTEN);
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
    EXPECT_EQ(result.status, EXIT_WRITTEN) << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_TRUE(readFileBytes(dir.file("out.fnt")) == c.file) << c.name;
  }
}

// A registry names the set the ENCODING values are in; a set kestrow does not convert is
// refused at the first glyph, before anything is written, unless --charset says how to read it.
TEST(KestrowCharset, RefusesACharacterSetItDoesNotConvert) {
  TempDir dir;
  const std::string glyph = "FONTBOUNDINGBOX 8 1 0 0\nENCODING 12321\nBBX 8 1 0 0\nBITMAP\n5a\nENDCHAR\n"
                            "ENCODING 12322\nBBX 8 1 0 0\nBITMAP\n5a\nENDCHAR\n";
  const std::string converted = "8x1\n889f                \r88a0                \r\ntable:1\n";
  const auto refusal = [](const std::string& registry) {
    return "8x1\ncannot convert in.bdf: its character set is " + registry +
           "; kestrow converts JIS X 0208, ISO 10646 and single-byte fonts (--charset chooses one)\n";
  };
  struct Case {
    std::string header;
    std::vector<std::string> options;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {"CHARSET_REGISTRY \"JISX0212.1990\"\n", {}, 1, refusal("JISX0212.1990")},
      {"FONT -misc-fixed-medium-r-normal--16-150-75-75-c-160-gb2312.1980-0\n", {}, 1, refusal("gb2312.1980")},
      {"CHARSET_REGISTRY \"KSC5601.1987\"\n", {}, 1, refusal("KSC5601.1987")},
      {"CHARSET_REGISTRY \"JISX0212.1990\"\n", {"--charset", "jis"}, 0, converted},
      {"CHARSET_REGISTRY \"JISC6226.1978\"\n", {}, 0, converted},
      {"CHARSET_REGISTRY \"jisx0208.1990\"\n", {}, 0, converted},
      {"CHARSET_REGISTRY \"\"\n", {}, 0, converted},
  };
  for (const Case& c : cases) {
    writeFileBytes(dir.file("in.bdf"), "STARTFONT 2.1\n" + c.header + glyph + "ENDFONT\n");
    std::vector<std::string> args{KESTROW};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"in.bdf", "out.fnt"});
    const ProcessResult result = runProcess(args, {dir.path()});
    EXPECT_EQ(result.status, c.status) << c.header;
    EXPECT_EQ(result.out, c.out) << c.header;
    EXPECT_EQ(folderEntries(dir.path()).size(), c.status == 0 ? 2u : 1u) << c.header;
    ::unlink(dir.file("out.fnt").c_str());
  }
}

// 〜 and ～ share the code 8160, but are two characters of the text.
TEST(KestrowUnicode, OnlyCountsTheCharactersTheFontLacks) {
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), "FONTBOUNDINGBOX 8 1 0 0\nENCODING 9250\nBBX 8 1 0 0\nBITMAP\n5a\nENDCHAR\n");  // あ
  writeFileBytes(dir.file("only.txt"), "〜～①あ");
  const ProcessResult result = runProcess({KESTROW, "--only", "only.txt", "in.bdf", "out.fnt"}, {dir.path()});
  EXPECT_EQ(result.status, EXIT_WRITTEN);
  EXPECT_EQ(result.out, "8x1\n82a0                \r\nkept 1 of 1 glyphs for the characters of only.txt\n"
                        "\nno glyph for 3 characters of only.txt, the first U+301C\n\ntable:1\n");
}

// Every third cell of nine JIS rows: 288 codes apart, two or more free codes between neighbours,
// so blank glyphs fill the smallest gaps until 255 blocks remain, and the closing lines say how
// many gaps and how many glyphs (not the same number).
TEST(KestrowUnicode, SaysWhenBlankGlyphsFillGaps) {
  std::string font = "CHARSET_REGISTRY \"ISO10646\"\nFONTBOUNDINGBOX 8 1 0 0\n";
  std::vector<int> codes;
  for (int row = 0x30; row <= 0x38; ++row) {
    for (int cell = 0x21; cell <= 0x7E; cell += 3) {
      const std::string character = utf8OfJis(row << 8 | cell);
      ASSERT_FALSE(character.empty());
      const long codePoint = [&] {
        const auto* b = reinterpret_cast<const unsigned char*>(character.data());
        return static_cast<long>((b[0] & 0x0F) << 12 | (b[1] & 0x3F) << 6 | (b[2] & 0x3F));  // three bytes: BMP kanji
      }();
      codes.push_back(cp932FromIconv(codePoint));
      font += "ENCODING " + std::to_string(codePoint) + "\nBBX 8 1 0 0\nBITMAP\nff\nENDCHAR\n";
    }
  }
  // The oracle: the smallest gaps between the codes, as many as there are runs beyond 255.
  std::sort(codes.begin(), codes.end());
  std::vector<int> gaps;
  int runs = 1;
  for (std::size_t i = 1; i < codes.size(); ++i)
    if (codes[i] != codes[i - 1] + 1) {
      ++runs;
      gaps.push_back(codes[i] - codes[i - 1] - 1);
    }
  std::sort(gaps.begin(), gaps.end());
  const int filled = runs - 255;
  ASSERT_GT(filled, 0);
  int blanks = 0;
  for (int g = 0; g < filled; ++g) blanks += gaps[static_cast<std::size_t>(g)];
  ASSERT_NE(blanks, filled);

  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), font);
  const ProcessResult result = runProcess({KESTROW, "in.bdf", "out.fnt"}, {dir.path()});
  EXPECT_EQ(result.status, EXIT_WRITTEN);
  const std::string expected = "\nfilled " + std::to_string(filled) + " gaps with " + std::to_string(blanks) +
                               " blank glyphs to stay within 255 blocks\n\ntable:255\n";
  ASSERT_GE(result.out.size(), expected.size());
  EXPECT_EQ(result.out.substr(result.out.size() - expected.size()), expected);
  EXPECT_EQ(parseFontxFile(readFileBytes(dir.file("out.fnt"))).glyphs.size(), codes.size() + static_cast<std::size_t>(blanks));
}

// The text may come from standard input, and is read as it comes: a byte that begins no
// character ends the run while the text is still being sent.
TEST(KestrowUnicode, OnlyReadsItsTextAsAStream) {
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), "FONTBOUNDINGBOX 8 1 0 0\nENCODING 9250\nBBX 8 1 0 0\nBITMAP\n5a\nENDCHAR\n");
  const ProcessResult piped =
      runProcess({"/bin/sh", "-c", "printf '\\343\\201\\202' | '" + KESTROW + "' --only - in.bdf out.fnt"}, {dir.path()});
  EXPECT_EQ(piped.status, EXIT_WRITTEN);
  EXPECT_EQ(piped.out, "8x1\n82a0                \r\nkept 1 of 1 glyphs for the characters of standard input\n\ntable:1\n");

  const ProcessResult both = runProcess({KESTROW, "--only", "-", "-", "out.fnt"}, {dir.path()});
  EXPECT_EQ(both.status, EXIT_USAGE);
  EXPECT_EQ(both.out, "kestrow: --only - reads the text from standard input, so the font cannot come from there too\n" + USAGE);

  // The writer is still sending (asleep) when kestrow has already given its answer.
  const ProcessResult early = runProcess(
      {"/bin/sh", "-c",
       "mkfifo text; (printf 'a\\343\\201\\202\\377'; exec sleep 20) > text & w=$!; '" + KESTROW +
           "' --only text in.bdf out.fnt; s=$?; kill $w 2>/dev/null && echo 'the text was still coming'; exit $s"},
      {dir.path()});
  EXPECT_EQ(early.status, EXIT_INPUT_OR_FONT_REFUSED);
  EXPECT_EQ(early.out, "text is not UTF-8 text: the byte ff at offset 4 begins no character\nthe text was still coming\n");
}

// An endless text takes no more memory than a short one: it ends when the user stops it.
TEST(KestrowUnicode, AnEndlessTextRunsInLittleMemoryUntilStopped) {
#ifdef KESTROW_SANITIZED
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), "FONTBOUNDINGBOX 8 1 0 0\nENCODING 9250\nBBX 8 1 0 0\nBITMAP\n5a\nENDCHAR\n");
  const ProcessResult result = runProcess(
      {"/bin/sh", "-c",
       "ulimit -v 65536; '" + KESTROW + "' --only /dev/zero in.bdf out.fnt & k=$!; sleep 2; kill -TERM $k; wait $k"},
      {dir.path()});
  EXPECT_EQ(result.status, 128 + SIGTERM) << result.out;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"in.bdf"});
}

// The character set comes from the registry (ISO 8859 here) or --charset single; --only does
// not go with a single-byte font, which is found out at its first glyph.
TEST(KestrowSingleByte, CharsetAndOnly) {
  TempDir dir;
  const std::string glyphs = "FONTBOUNDINGBOX 8 1 0 0\nENCODING 233\nBBX 8 1 0 0\nBITMAP\n18\nENDCHAR\nENDFONT\n";
  writeFileBytes(dir.file("latin1.bdf"), "CHARSET_REGISTRY \"ISO8859\"\n" + glyphs);
  writeFileBytes(dir.file("plain.bdf"), glyphs);
  writeFileBytes(dir.file("only.txt"), "\xc3\xa9");  // é
  ASSERT_EQ(runProcess({KESTROW, "latin1.bdf", "latin1.fnt"}, {dir.path()}).status, EXIT_WRITTEN);
  ASSERT_EQ(runProcess({KESTROW, "--charset", "single", "plain.bdf", "plain.fnt"}, {dir.path()}).status, EXIT_WRITTEN);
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

namespace {

std::string bdfFont(const std::string& properties, const std::vector<std::pair<int, std::string>>& glyphs) {
  std::string font = "STARTFONT 2.1\nFONTBOUNDINGBOX 8 1 0 0\n" + properties + "CHARS " + std::to_string(glyphs.size()) + "\n";
  for (const auto& [encoding, row] : glyphs)
    font += "STARTCHAR g\nENCODING " + std::to_string(encoding) + "\nBBX 8 1 0 0\nBITMAP\n" + row + "\nENDCHAR\n";
  return font + "ENDFONT\n";
}

const std::string CODES_LINE = "\ncodes: Unicode code points (for libraries that look a glyph up by code point)\n";

// Coded by code point, each font's messages and file, byte for byte: a Unicode font's own code
// points (ASCII and both spellings of the wave dash included), what lies above U+FFFF and at
// U+FFFF (the code that stands for no glyph) counted;
// a JIS X 0208 cell under both of its code points, its bitmap written twice; a single-byte
// font's upper half kept from Latin-1 only.
TEST(KestrowCodes, UnicodeCodedFilesByteForByte) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string font;
    std::string out;
    std::string file;
  };
  const std::string header = "FONTX2CONVERT." + byteString({8, 1});
  const Case cases[] = {
      {"Unicode", bdfFont("STARTPROPERTIES 1\nCHARSET_REGISTRY \"ISO10646\"\nENDPROPERTIES\n",
                          {{0x6F22, "11"}, {0x1F600, "77"}, {0x3044, "22"}, {0x3042, "33"}, {0x41, "44"},
                           {0x301C, "55"}, {0xFFFF, "99"}, {0xFF5E, "66"}, {0x20000, "88"}}),
       "8x1\n6f22                \r3044                \r3042                \r41                \r"
       "301c                \rff5e                \r"
       "\nleft out 2 glyphs above U+FFFF, the first U+1F600\n"
       "\nleft out 1 glyphs at U+FFFF: not a character, and its code 0xFFFF means \"no glyph\" to a device\n" +
           CODES_LINE + "\ntable:6\n",
       header + byteString({1, 6, 0x41, 0, 0x41, 0, 0x1C, 0x30, 0x1C, 0x30, 0x42, 0x30, 0x42, 0x30, 0x44, 0x30, 0x44,
                            0x30, 0x22, 0x6F, 0x22, 0x6F, 0x5E, 0xFF, 0x5E, 0xFF, 0x44, 0x55, 0x33, 0x22, 0x11, 0x66})},
      {"JIS X 0208", bdfFont("", {{0x2422, "33"}, {0x2141, "55"}, {0x7F21, "99"}}),
       "8x1\n3042                \rff5e                \r"
       "\nskipped 1 glyphs with no Unicode code point, the first ENCODING 32545\n" + CODES_LINE + "\ntable:3\n",
       header + byteString({1, 3, 0x1C, 0x30, 0x1C, 0x30, 0x42, 0x30, 0x42, 0x30, 0x5E, 0xFF, 0x5E, 0xFF, 0x55, 0x33, 0x55})},
  };
  for (const Case& c : cases) {
    writeFileBytes(dir.file("in.bdf"), c.font);
    const ProcessResult result = runProcess({KESTROW, "--codes", "unicode", "in.bdf", "out.fnt"}, {dir.path()});
    EXPECT_EQ(result.status, EXIT_WRITTEN) << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(readFileBytes(dir.file("out.fnt")), c.file) << c.name;
  }
}

// A closing line that counts what was left out or filled in stands from the first: one glyph
// above U+FFFF, one at 80..FF of a single-byte font that is not Latin-1, one gap filled with one
// blank glyph (256 runs of one code each, one more than a file holds).
TEST(KestrowCodes, OneGlyphLeftOutOrOneGapFilledHasItsLine) {
  const std::string unicode = "STARTPROPERTIES 1\nCHARSET_REGISTRY \"ISO10646\"\nENDPROPERTIES\n";
  std::vector<std::pair<int, std::string>> runs;
  for (int i = 0; i < 256; ++i) runs.emplace_back(0x4E00 + 2 * i, "ff");
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string font;
    std::string line;
  };
  const Case cases[] = {
      {"above U+FFFF", {}, bdfFont(unicode, {{0x41, "44"}, {0x1F600, "77"}}),
       "\nleft out 1 glyphs above U+FFFF, the first U+1F600\n"},
      {"upper half", {"--charset", "single"},
       bdfFont("STARTPROPERTIES 2\nCHARSET_REGISTRY \"JISX0201.1976\"\nCHARSET_ENCODING \"0\"\nENDPROPERTIES\n",
               {{0x41, "44"}, {0xB1, "55"}}),
       "\nleft out 1 glyphs at 80..FF, the first ENCODING 177: only a Latin-1 (ISO8859-1) font has U+0080..U+00FF "
       "there\n"},
      {"a gap filled", {}, bdfFont(unicode, runs), "\nfilled 1 gaps with 1 blank glyphs to stay within 255 blocks\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    writeFileBytes(dir.file("in.bdf"), c.font);
    std::vector<std::string> argv{KESTROW, "--codes", "unicode"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.insert(argv.end(), {"in.bdf", "out.fnt"});
    const ProcessResult result = runProcess(argv, {dir.path()});
    EXPECT_EQ(result.status, EXIT_WRITTEN) << c.name;
    EXPECT_NE(result.out.find(c.line), std::string::npos) << c.name << "\n" << result.out;
  }
}

TEST(KestrowCodes, SingleByteFilesHoldLatin1) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string properties;
    std::string out;
    std::vector<std::pair<int, int>> bytes;  // code and its glyph's byte
  };
  const Case cases[] = {
      {"JIS X 0201", "STARTPROPERTIES 2\nCHARSET_REGISTRY \"JISX0201.1976\"\nCHARSET_ENCODING \"0\"\nENDPROPERTIES\n",
       "8x1\n41                \r"
       "\nleft out 2 glyphs at 80..FF, the first ENCODING 177: only a Latin-1 (ISO8859-1) font has U+0080..U+00FF "
       "there\n" + CODES_LINE + "\nsingle-byte:1\n",
       {{0x41, 0x44}}},
      // The registry and encoding from the FONT name alone.
      {"Latin-1", "FONT -misc-fixed-medium-r-normal--1-10-75-75-c-80-ISO8859-1\n",
       "8x1\n41                \rb1                \re9                \r" + CODES_LINE + "\nsingle-byte:3\n",
       {{0x41, 0x44}, {0xB1, 0x55}, {0xE9, 0x66}}},
  };
  for (const Case& c : cases) {
    writeFileBytes(dir.file("in.bdf"), bdfFont(c.properties, {{0x41, "44"}, {0xB1, "55"}, {0xE9, "66"}}));
    const ProcessResult result =
        runProcess({KESTROW, "--codes=unicode", "--charset", "single", "in.bdf", "out.fnt"}, {dir.path()});
    EXPECT_EQ(result.status, EXIT_WRITTEN) << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    std::string expected = "FONTX2CONVERT." + byteString({8, 1, 0}) + std::string(256, '\0');
    for (const auto& [code, byte] : c.bytes) expected[17 + static_cast<std::size_t>(code)] = static_cast<char>(byte);
    EXPECT_EQ(readFileBytes(dir.file("out.fnt")), expected) << c.name;
  }
}

// 512 empty 255x255 glyphs, one every 128 code points: a 30 KB font whose file, its gaps filled
// with blank glyphs, would be larger than kestrow-dump reads. It is refused before the output is
// touched.
TEST(KestrowCodes, AFileTooLargeToBeReadBackIsRefusedBeforeItIsWritten) {
  TempDir dir;
  std::string font = "STARTFONT 2.1\nFONTBOUNDINGBOX 255 255 0 0\nSTARTPROPERTIES 1\nCHARSET_REGISTRY \"ISO10646\"\n"
                     "ENDPROPERTIES\nCHARS 512\n";
  for (int point = 0; point < 0x10000; point += 128)
    font += "STARTCHAR g\nENCODING " + std::to_string(point) + "\nBBX 255 255 0 0\nBITMAP\nENDCHAR\n";
  writeFileBytes(dir.file("in.bdf"), font + "ENDFONT\n");
  writeFileBytes(dir.file("out.fnt"), "old");
  const ProcessResult result = runProcess({KESTROW, "--codes", "unicode", "in.bdf", "out.fnt"}, {dir.path()});
  EXPECT_EQ(result.status, EXIT_INPUT_OR_FONT_REFUSED);
  const std::string end = "\nfilled 257 gaps with 32639 blank glyphs to stay within 255 blocks\n" + CODES_LINE +
                          "\ntable:255\ncannot convert in.bdf: the file would be 270513198 bytes (33151 glyphs of 8160 "
                          "bytes), more than the 268435456 bytes kestrow-dump reads: keep fewer glyphs with --only, or "
                          "convert a font of a smaller cell\n";
  ASSERT_GE(result.out.size(), end.size()) << result.out;
  EXPECT_EQ(result.out.substr(result.out.size() - end.size()), end);
  EXPECT_EQ(readFileBytes(dir.file("out.fnt")), "old");
  EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"in.bdf", "out.fnt"}));
}

// --only by code point: ASCII is kept in the double-byte file too, the line end is passed over,
// and a character above U+FFFF is one the file cannot have.
TEST(KestrowCodes, OnlyKeepsCharactersByCodePoint) {
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), UNICODE_FONT);
  writeFileBytes(dir.file("only.txt"), "\xf0\x9f\x98\x80いA\n");
  const ProcessResult result =
      runProcess({KESTROW, "--codes", "unicode", "--only", "only.txt", "in.bdf", "out.fnt"}, {dir.path()});
  EXPECT_EQ(result.status, EXIT_WRITTEN);
  EXPECT_EQ(result.out, "8x1\n3044                \r41                \r"
                        "\nkept 2 of 6 glyphs for the characters of only.txt\n"
                        "\nno glyph for 1 characters of only.txt, the first U+1F600\n" + CODES_LINE + "\ntable:2\n");
  EXPECT_EQ(readFileBytes(dir.file("out.fnt")),
            "FONTX2CONVERT." + byteString({8, 1, 1, 2, 0x41, 0, 0x41, 0, 0x44, 0x30, 0x44, 0x30, 0x44, 0x22}));
}

// --only by code point keeps a JIS X 0208 cell under both of its code points when the text has
// both: WAVE DASH and FULLWIDTH TILDE share 2141, and neither is counted as lacking.
TEST(KestrowCodes, OnlyCountsACharacterKeptUnderAGlyphsSecondCodePoint) {
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), bdfFont("", {{0x2141, "55"}, {0x2422, "33"}}));
  writeFileBytes(dir.file("only.txt"), "\xe3\x80\x9c\xef\xbd\x9e");
  const ProcessResult result =
      runProcess({KESTROW, "--codes", "unicode", "--only", "only.txt", "in.bdf", "out.fnt"}, {dir.path()});
  EXPECT_EQ(result.status, EXIT_WRITTEN);
  EXPECT_EQ(result.out, "8x1\nff5e                \r\nkept 1 of 2 glyphs for the characters of only.txt\n" + CODES_LINE +
                            "\ntable:2\n");
  EXPECT_EQ(readFileBytes(dir.file("out.fnt")),
            "FONTX2CONVERT." + byteString({8, 1, 1, 2, 0x1C, 0x30, 0x1C, 0x30, 0x5E, 0xFF, 0x5E, 0xFF, 0x55, 0x55}));
}

}  // namespace
