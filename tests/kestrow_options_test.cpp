// The converter's command line as a process: the usage line, --help and --version, the options'
// values and the options that do not go together or with the font's kind, each with its message
// and status, and nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "job/exit_status.h"
#include "test_support.h"

namespace {

const std::string KESTROW = KESTROW_PATH;
// The usage line that ends every usage-error message below; it is compared against standard
// output, except in the one --pair case that reports on standard error.
const std::string USAGE = "kestrow <in> <out>\n";

// Two 8x2 glyphs at ENCODING 8481 and 8482 with no SIZE, SWIDTH, DWIDTH or properties, so every
// file the tests write from it has the same small, known bytes.
const std::string TINY_FONT =
    "STARTFONT 2.1\nFONTBOUNDINGBOX 8 2 0 0\nCHARS 2\n"
    "STARTCHAR a\nENCODING 8481\nBBX 8 2 0 0\nBITMAP\n81\n42\nENDCHAR\n"
    "STARTCHAR b\nENCODING 8482\nBBX 8 2 0 0\nBITMAP\n18\n24\nENDCHAR\nENDFONT\n";

// Zero paths and one path both fail the same way: EXIT_USAGE, only the usage line on standard
// output, nothing on standard error, and in.bdf still alone in the folder.
TEST(KestrowOptions, FewerThanTwoArgumentsPrintsUsageAndTouchesNothing) {
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), TINY_FONT);
  for (const auto& args : {std::vector<std::string>{KESTROW},
                           std::vector<std::string>{KESTROW, "in.bdf"}}) {
    // Run inside dir, so the relative in.bdf is found there and any file the run wrote would show
    // in folderEntries.
    const ProcessResult result = runProcess(args, {dir.path()});
    EXPECT_EQ(result.status, EXIT_USAGE);
    EXPECT_EQ(result.out, USAGE);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"in.bdf"});
  }
}

// The two runs differ only in their output name and the words after it, so equal status, output
// and file bytes show that those words changed nothing.
TEST(KestrowOptions, ArgumentsAfterTheSecondAreIgnored) {
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), TINY_FONT);
  const ProcessResult two = runProcess({KESTROW, "in.bdf", "two.fnt"}, {dir.path()});
  const ProcessResult three = runProcess({KESTROW, "in.bdf", "three.fnt", "extra", "more"}, {dir.path()});
  EXPECT_EQ(two.status, EXIT_WRITTEN);
  EXPECT_EQ(three.status, two.status);
  EXPECT_EQ(three.out, two.out);
  // The 14-byte name block, then 08 02 for the 8x2 cell; the last four bytes 18 24 after 81 42 are
  // the two glyphs' rows in encoding order, 26 bytes in all.
  EXPECT_EQ(readFileBytes(dir.file("two.fnt")),
            std::string("FONTX2CONVERT.\x08\x02\x01\x01\x40\x81\x41\x81\x81\x42\x18\x24", 26));
  EXPECT_EQ(readFileBytes(dir.file("three.fnt")), readFileBytes(dir.file("two.fnt")));
  // "extra" and "more" are not taken as paths: the only files created are the two outputs.
  EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"in.bdf", "three.fnt", "two.fnt"}));
  // Ignored too when they look like options, but named: they were meant to count. The run goes
  // on as with two paths (here it needs --size, which came too late).
  writeFileBytes(dir.file("f.ttf"), readFileBytes(std::string(KESTROW_SOURCE_DIR) + "/tests/fuzz/corpus/tiny.ttf"));
  // --size after <out> is ignored, so the outline font is run without the size it needs; the usage
  // error comes from that missing size, after the line naming what was ignored.
  const ProcessResult late = runProcess({KESTROW, "f.ttf", "late.fnt", "--size", "16"}, {dir.path()});
  EXPECT_EQ(late.status, EXIT_USAGE);
  // Only the first line is compared here; the message about the missing --size is looked for
  // further on.
  EXPECT_EQ(late.out.substr(0, late.out.find('\n') + 1),
            "kestrow: ignored what follows <out> (--size 16): options go before <in>\n");
  EXPECT_NE(late.out.find("f.ttf is an outline font: --size gives its pixel size"), std::string::npos) << late.out;
  // An ignored --place still leaves the run writing: standard output is the ignored-words line
  // followed by exactly what the plain run printed, and the file is byte for byte the plain one.
  const ProcessResult placed = runProcess({KESTROW, "in.bdf", "placed.fnt", "x", "--place"}, {dir.path()});
  EXPECT_EQ(placed.status, EXIT_WRITTEN);
  EXPECT_EQ(placed.out, "kestrow: ignored what follows <out> (x --place): options go before <in>\n" + two.out);
  EXPECT_EQ(readFileBytes(dir.file("placed.fnt")), readFileBytes(dir.file("two.fnt")));
}

TEST(KestrowOptions, HelpVersionAndWrongOptions) {
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), TINY_FONT);
  // "ab", then e3, which opens a three-byte UTF-8 sequence, then ff, which cannot continue one; so
  // the message names e3 at offset 2.
  writeFileBytes(dir.file("bad.txt"), "ab\xe3\xff");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  // --version exits 0; each usage error ends with the usage line. --charset=unicode with one path
  // gives the usage line alone. The --only file problems exit 1 without it. After "--", "--in.bdf"
  // is a path, so the run fails opening it.
  const Case cases[] = {
      {{"--version"}, 0, "kestrow " KESTROW_VERSION "\n"},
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
      {{"--codes", "utf16", "in.bdf", "out.fnt"}, EXIT_USAGE, "kestrow: --codes utf16: the codes are sjis or unicode\n" + USAGE},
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
    // The first argument labels a failing case, since some cases share later arguments.
    EXPECT_EQ(result.status, c.status) << c.args[0];
    EXPECT_EQ(result.out, c.out) << c.args[0];
    // No case writes anything, not even --version or the runs that fail after parsing, so the
    // folder keeps just the two files made above.
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"bad.txt", "in.bdf"})) << c.args[0];
  }
  // Run without a working folder; only its status and the start of its text are checked, rfind at
  // 0 meaning "begins with".
  const ProcessResult help = runProcess({KESTROW, "--help"});
  EXPECT_EQ(help.status, EXIT_WRITTEN);
  EXPECT_EQ(help.out.rfind("Usage: kestrow [OPTION]... <in> <out>\n\nExamples:\n  kestrow examples/sample.bdf sample.fnt\n", 0), 0u);
  // The --pair example must appear in the examples, before the options heading.
  EXPECT_LT(help.out.find("kestrow-dump --pair HALF.FNT FULL.FNT"), help.out.find("\nOptions"));
  // Options after <in> are no options: they are the output path and what is ignored.
  EXPECT_EQ(runProcess({KESTROW, "in.bdf", "out.fnt", "--frob"}, {dir.path()}).status, EXIT_WRITTEN);
}

// An option for another kind of font is a usage error, found once the font's kind is known;
// the file already at the output path is kept.
TEST(KestrowOptions, OptionsThatDoNotGoWithTheFontsKindAreUsageErrors) {
  TempDir dir;
  writeFileBytes(dir.file("f.bdf"), TINY_FONT);
  // The file already at the output path, which every refused case must leave as "old".
  writeFileBytes(dir.file("out.fnt"), "old");
  const std::string ttf = std::string(KESTROW_SOURCE_DIR) + "/tests/fuzz/corpus/tiny.ttf";
  // An outline font FreeType cannot read is refused for the option all the same, not for its bytes.
  writeFileBytes(dir.file("cut.ttf"), readFileBytes(ttf).substr(0, 64));
  // Six outline-only options tried on the BDF font. With FreeType, bitmap-only options are tried
  // on the TTF, and on cut.ttf, which is only its first 64 bytes.
  const struct {
    std::vector<std::string> options;
    std::string font;
    std::string problem;
  } cases[] = {
      {{"--size", "16"}, dir.file("f.bdf"), "--size is for outline fonts; F is read as a BDF bitmap font"},
      {{"--baseline=3"}, dir.file("f.bdf"), "--baseline is for outline fonts; F is read as a BDF bitmap font"},
      {{"--outline"}, dir.file("f.bdf"), "--outline is for outline fonts; F is read as a BDF bitmap font"},
      {{"--single-byte"}, dir.file("f.bdf"), "--single-byte is for outline fonts; F is read as a BDF bitmap font"},
      {{"--face", "1"}, dir.file("f.bdf"), "--face is for outline fonts; F is read as a BDF bitmap font"},
      {{"--width", "8"}, dir.file("f.bdf"), "--width is for outline fonts; F is read as a BDF bitmap font"},
#ifdef KESTROW_HAVE_FREETYPE
      {{"--size", "16", "--place"}, ttf, "--place is for bitmap fonts; F is an outline font, whose glyphs stand on one baseline"},
      {{"--size", "16", "--charset", "jis"}, ttf, "--charset is for bitmap fonts; F is an outline font, read by its Unicode map"},
      {{"--size", "16", "--place"}, dir.file("cut.ttf"),
       "--place is for bitmap fonts; F is an outline font, whose glyphs stand on one baseline"},
#endif
  };
  // Each case runs through convertWith, so the expected problem text names the font F, and the
  // usage line follows it on standard output.
  for (const auto& c : cases) {
    const Converted result = convertWith(KESTROW, c.options, c.font, dir.file("out.fnt"));
    EXPECT_EQ(result.status, EXIT_USAGE) << c.problem;
    EXPECT_EQ(result.out, "kestrow: " + c.problem + "\n" + USAGE);
    EXPECT_EQ(result.file, "old") << c.problem;
  }
}

// The paths "in" and "out" name no files, so each case's usage error is found from the options
// alone, before any font is opened.
TEST(KestrowOptions, BadNumbersAndCombinationsAreUsageErrors) {
  const struct {
    std::vector<std::string> arguments;
    std::string problem;
  } cases[] = {
      {{"--size", "0"}, "--size 0: the size is a number of pixels from 1 to 255"},
      {{"--size=256"}, "--size 256: the size is a number of pixels from 1 to 255"},
      {{"--width", "x"}, "--width x: the width is a number of pixels from 1 to 255"},
      {{"--baseline", "-1"}, "--baseline -1: the baseline is a number of rows from 0 to 255"},
      {{"--place=yes"}, "--place takes no value"},
      {{"--only", "t.txt", "--single-byte"}, "--only keeps double-byte characters: it does not go with --single-byte"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{KESTROW};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    argv.insert(argv.end(), {"in", "out"});
    // No working folder is given; what these runs return is checked, not any files.
    const ProcessResult result = runProcess(argv);
    EXPECT_EQ(result.status, EXIT_USAGE);
    EXPECT_EQ(result.out, "kestrow: " + c.problem + "\n" + USAGE);
  }
}

#ifdef KESTROW_HAVE_FREETYPE
// --pair with --only and --baseline: the double-byte file cut to the text, the single-byte file
// whole, both on the baseline given, named after the font's file name.
TEST(KestrowOptions, PairCutsTheDoubleByteFileAloneAndDrawsBothOnTheBaselineGiven) {
  TempDir dir;
  writeFileBytes(dir.file("ipag.ttf"), readFileBytes(std::string(KESTROW_SOURCE_DIR) + "/tests/fuzz/corpus/tiny.ttf"));
  writeFileBytes(dir.file("t.txt"), "\xe6\x97\xa5");  // 日: the font has it, and A, which the text lacks
  std::filesystem::create_directory(dir.file("fonts"));
  // Every run shares --size 16 and --baseline 13, so the pair and the two single runs draw the
  // same glyphs on the same baseline.
  const auto run = [&](std::vector<std::string> more) {
    std::vector<std::string> argv = {KESTROW, "--size", "16", "--baseline", "13"};
    argv.insert(argv.end(), more.begin(), more.end());
    return runProcess(argv, {dir.path()});
  };
  // The pair run writes into the folder "fonts"; --only cuts only its double-byte file, as the
  // single-byte run below has no --only.
  const ProcessResult pair = run({"--only", "t.txt", "--pair", "ipag.ttf", "fonts"});
  const ProcessResult full = run({"--only", "t.txt", "ipag.ttf", "full.fnt"});
  const ProcessResult half = run({"--single-byte", "ipag.ttf", "half.fnt"});
  EXPECT_EQ(pair.status, EXIT_WRITTEN);
  // The pair prints the double-byte conversion's output, then the single-byte one's, with nothing
  // between.
  EXPECT_EQ(pair.out, full.out + half.out);
  // Names come from the font's file name and size: ipag.ttf at size 16 gives IPAG16Z.FNT for the
  // double-byte file and IPAG16H.FNT for the single-byte one.
  EXPECT_EQ(folderEntries(dir.file("fonts")), (std::vector<std::string>{"IPAG16H.FNT", "IPAG16Z.FNT"}));
  EXPECT_EQ(readFileBytes(dir.file("fonts/IPAG16Z.FNT")), readFileBytes(dir.file("full.fnt")));
  EXPECT_EQ(readFileBytes(dir.file("fonts/IPAG16H.FNT")), readFileBytes(dir.file("half.fnt")));
  // The text holds one character the font has, so the cut file keeps 1 of 1 glyphs; the font's A
  // is left out.
  EXPECT_NE(full.out.find("kept 1 of 1 glyphs"), std::string::npos) << full.out;
}
#endif

}  // namespace

namespace {

// `kestrow --pair` is the two commands a pair took before it, in one: the same files under the
// page's names, and on standard output what each printed, one after the other.
TEST(KestrowOptions, PairIsThePlainAndTheSingleByteConversionInOne) {
  // An installed system font; the test is skipped where it is absent.
  const std::string ipaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
  if (!haveFile(ipaGothic)) GTEST_SKIP() << "needs Debian's fonts-ipafont-gothic";
  TempDir dir;
  ::mkdir(dir.file("out").c_str(), 0755);
  // "out/" with its trailing slash names the folder made just above.
  const ProcessResult pair = runProcess({KESTROW, "--pair", "--size", "16", ipaGothic, "out/"}, {dir.path()});
  const ProcessResult full = runProcess({KESTROW, "--size", "16", ipaGothic, "full.fnt"}, {dir.path()});
  const ProcessResult half = runProcess({KESTROW, "--size", "16", "--single-byte", ipaGothic, "half.fnt"}, {dir.path()});
  EXPECT_EQ(pair.status, EXIT_WRITTEN);
  // EXPECT_TRUE on == does not print its operands, so a failure reports no dump of the full font's
  // long outputs or bytes.
  EXPECT_TRUE(pair.out == full.out + half.out);
  EXPECT_EQ(pair.err, "");
  EXPECT_EQ(folderEntries(dir.file("out")), (std::vector<std::string>{"IPAG16H.FNT", "IPAG16Z.FNT"}));
  EXPECT_TRUE(readFileBytes(dir.file("out/IPAG16Z.FNT")) == readFileBytes(dir.file("full.fnt")));
  EXPECT_TRUE(readFileBytes(dir.file("out/IPAG16H.FNT")) == readFileBytes(dir.file("half.fnt")));
}

// --pair with what cannot make two files: refused with the usage line, nothing written.
TEST(KestrowOptions, PairIsRefusedWhereItCannotMakeTwoFiles) {
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), TINY_FONT);
  // A real outline font, so the refusals below come from the --pair rules, not from its kind.
  const std::string tiny = std::string(KESTROW_SOURCE_DIR) + "/tests/fuzz/corpus/tiny.ttf";
  const struct {
    std::vector<std::string> args;
    std::string says;
    // True only where the message goes to standard error instead of standard output.
    bool onStandardError;
  } cases[] = {
      {{"--pair", "in.bdf", "."}, "kestrow: --pair is for outline fonts; in.bdf is read as a BDF bitmap font\n", false},
      {{"--pair", "--size", "12", "--single-byte", tiny, "."},
       "kestrow: --pair makes both files: it does not go with --single-byte\n", false},
      {{"--pair", "--size", "12", "--width", "6", tiny, "."},
       "kestrow: --pair makes both files, each of its own width: it does not go with --width\n", false},
      {{"--pair", "--size", "12", tiny, "-"},
       "kestrow: --pair writes two files into the folder <out>; - would be standard output\n", true},
      {{"--pair=yes", tiny, "."}, "kestrow: --pair takes no value\n", false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{KESTROW};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProcessResult result = runProcess(argv, {dir.path()});
    EXPECT_EQ(result.status, EXIT_USAGE) << c.says;
    // The expected message and usage line are looked for on the stream the case names.
    EXPECT_EQ(c.onStandardError ? result.err : result.out, c.says + USAGE);
    // "." is dir itself, so a file written by --pair would show here beside in.bdf.
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"in.bdf"}) << c.says;
  }
}

}  // namespace
