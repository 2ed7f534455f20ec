// The converter as a process: the font read and the file written, every way a run ends with its
// message, exit status and file, and the bounds on memory. Its options: kestrow_options_test.cpp.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "job/exit_status.h"
#include "font_oracle.h"
#include "test_fonts.h"
#include "test_support.h"

namespace {

// The path of the built converter, fixed at compile time by the KESTROW_PATH macro; each test
// starts it as a separate process.
const std::string KESTROW = KESTROW_PATH;

// An input that cannot be opened or read ends the run with the refusal status and a message naming
// the path and the system's reason.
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
    // The second argument to runProcess gives the folder the converter runs in, so relative paths
    // such as out.fnt land in the temporary folder. Messages are compared on standard output, not
    // standard error.
    const ProcessResult result = runProcess({KESTROW, c.input, "out.fnt"}, {dir.path()});
    EXPECT_EQ(result.status, EXIT_INPUT_OR_FONT_REFUSED) << c.input;
    EXPECT_EQ(result.out, c.message);
    // The folder starts empty and must stay empty: neither an output file nor a temporary file is
    // left behind.
    EXPECT_TRUE(folderEntries(dir.path()).empty()) << c.input;
  }
}

// Converts the shipped sample and checks it against the BDF read separately by the test's own
// parser: the same glyph count, the same order, and each bitmap placed in a 16x16 cell.
TEST(Kestrow, ConvertsTheSampleFontGlyphForGlyph) {
  TempDir dir;
  const std::string sample = std::string(KESTROW_SOURCE_DIR) + "/examples/sample.bdf";
  const ProcessResult result = runProcess({KESTROW, sample, dir.file("sample.fnt")});
  // ASSERT rather than EXPECT, because without a written file the parsing below has nothing to
  // read; the converter's output is printed to show why.
  ASSERT_EQ(result.status, EXIT_WRITTEN) << result.out;

  const BdfFontText bdf = parseBdfText(readFileBytes(sample));
  const FontxFile fontx = parseFontxFile(readFileBytes(dir.file("sample.fnt")));
  // An empty problem means the test's parser found the file well formed; the field checks below
  // would mean nothing otherwise.
  ASSERT_EQ(fontx.problem, "");
  EXPECT_EQ(fontx.width, 16);
  EXPECT_EQ(fontx.height, 16);
  ASSERT_EQ(fontx.glyphs.size(), bdf.glyphs.size());
  // The expected standard output is rebuilt in full: the cell size line, one progress entry per
  // glyph, then the block count.
  std::string expectedOut = "16x16\n";
  for (std::size_t i = 0; i < bdf.glyphs.size(); ++i) {
    // The BDF ENCODING is a JIS code, and the file must hold each glyph under its Shift_JIS code,
    // in the input's order.
    const int code = shiftJisFromIconv(static_cast<int>(bdf.glyphs[i].encoding));
    char progress[8];
    // Each progress entry is the code in lowercase hex, then 16 spaces and a carriage return, so
    // on a terminal the next entry overwrites it. The 8 bytes hold up to seven hex digits plus the
    // NUL.
    std::snprintf(progress, sizeof progress, "%x", code);
    expectedOut += progress + std::string(16, ' ') + "\r";
    EXPECT_EQ(fontx.glyphs[i].first, code);
    EXPECT_EQ(fontx.glyphs[i].second, cellBytes(bdf.glyphs[i], 16, 16)) << std::hex << code;
  }
  // The final line gives the number of code blocks in the written file's table, taken here from
  // the file itself rather than fixed.
  expectedOut += "\ntable:" + std::to_string(fontx.blocks.size()) + "\n";
  EXPECT_EQ(result.out, expectedOut);
  // A successful run prints nothing to standard error.
  EXPECT_EQ(result.err, "");
}

// The same font given as /dev/stdin through a pipe, which cannot be sized or sought, must give a
// file byte for byte equal to the one converted from the regular file.
TEST(Kestrow, ReadsItsInputFromAPipe) {
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), gridFont(3));
  // The reference conversion from the regular file, which the piped result is compared with.
  ASSERT_EQ(runProcess({KESTROW, "in.bdf", "file.fnt"}, {dir.path()}).status, EXIT_WRITTEN);
  const ProcessResult piped =
      runProcess({"/bin/sh", "-c", "cat in.bdf | '" + KESTROW + "' /dev/stdin pipe.fnt"}, {dir.path()});
  EXPECT_EQ(piped.status, EXIT_WRITTEN);
  EXPECT_EQ(readFileBytes(dir.file("pipe.fnt")), readFileBytes(dir.file("file.fnt")));
}

// A read that fails in the middle of the font (here a non-blocking pipe, as a program that
// started kestrow may leave it, whose writer holds the rest back) is a failed read with its
// reason, not a font cut short.
TEST(Kestrow, AReadErrorInTheMiddleIsNamedAsOne) {
  TempDir dir;
  // Only the first 200 bytes of this font reach the pipe, so the converter runs out of available
  // data in the middle of the font.
  writeFileBytes(dir.file("in.bdf"), gridFont(3));
  // The pipe's writer keeps its end open until kestrow ends: no timing is involved.
  const std::string script =
      "import fcntl, os, subprocess, sys\n"
      "r, w = os.pipe()\n"
      "os.write(w, open('in.bdf', 'rb').read()[:200])\n"
      "fcntl.fcntl(r, fcntl.F_SETFL, fcntl.fcntl(r, fcntl.F_GETFL) | os.O_NONBLOCK)\n"
      "sys.exit(subprocess.run([sys.argv[1], '-', 'out.fnt'], stdin=r).returncode)\n";
  // The script takes the converter's path as its first argument and exits with the converter's
  // status, so the status checked is the converter's own. The '-' argument names standard input,
  // which is the pipe's read end.
  const ProcessResult result = runProcess({"/usr/bin/python3", "-c", script, KESTROW}, {dir.path()});
  EXPECT_EQ(result.status, EXIT_INPUT_OR_FONT_REFUSED);
  // EAGAIN from the non-blocking read must be reported as a failed read of '-', with its system
  // message.
  EXPECT_NE(result.out.find("cannot read -: Resource temporarily unavailable\n"), std::string::npos) << result.out;
  // The read error must not be taken for the end of the input, which would give the cut-short
  // refusal instead.
  EXPECT_EQ(result.out.find("cut short"), std::string::npos) << result.out;
  // Only the input is left in the folder: there is no output file and no temporary file.
  EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"in.bdf"});
}

// The input path given again as the output: the result must equal a conversion into a separate
// file, so the font must be fully read before the file at that path is replaced.
TEST(Kestrow, SamePathForInputAndOutputReadsTheFontBeforeReplacingIt) {
  TempDir dir;
  writeFileBytes(dir.file("font"), gridFont(3));
  // The same font converted into a separate file gives the bytes that the in-place run must
  // produce.
  ASSERT_EQ(runProcess({KESTROW, "font", "separate.fnt"}, {dir.path()}).status, EXIT_WRITTEN);
  const ProcessResult result = runProcess({KESTROW, "font", "font"}, {dir.path()});
  EXPECT_EQ(result.status, EXIT_WRITTEN);
  EXPECT_EQ(readFileBytes(dir.file("font")), readFileBytes(dir.file("separate.fnt")));
  // The size is checked as well, so that two equally wrong files, for example both empty, cannot
  // pass: 18 header bytes, one block of 4 bytes and three glyphs of 32 bytes.
  EXPECT_EQ(readFileBytes(dir.file("font")).size(), 18u + 4u + 3u * 32u);
}

// One glyph of a cell `width` x `height` whose every row is `row`.
std::string oneGlyphFont(int width, int height, const std::string& row) {
  // Builds a minimal BDF text with no STARTFONT, STARTCHAR or ENDFONT line: the cell size, then
  // one ENCODING 12321 glyph whose BBX equals the cell, then `height` copies of `row`. The row's
  // hex digits should cover `width` bits, for example 64 digits for 255 or 256 columns.
  std::string text = "FONTBOUNDINGBOX " + std::to_string(width) + " " + std::to_string(height) +
                     " 0 0\nENCODING 12321\nBBX " + std::to_string(width) + " " + std::to_string(height) +
                     " 0 0\nBITMAP\n";
  // One bitmap line per row of the cell, each ended by a newline.
  for (int r = 0; r < height; ++r) text += row + "\n";
  return text + "ENDCHAR\n";
}

// The text with every '@' turned into a NUL byte.
std::string withNul(std::string text) {
  // Lets a test write NUL bytes as '@' in an ordinary literal, where an embedded NUL would end a
  // plain C string early. The text is taken by value and changed in place.
  for (char& c : text)
    if (c == '@') c = '\0';
  return text;
}

// Every way a run can end, as a process: its status, the end of what it printed, and what is
// at the output path afterwards (a file "precious" was there before). The folder never holds
// anything else: no temporary file is left behind.
TEST(Kestrow, EachCaseEndsWithItsStatusMessageAndFile) {
  // The content put at out.fnt before each run; refused runs and failed writes must leave exactly
  // these bytes there.
  const std::string untouched = "precious";
  // The start of the file for an 8x1 font whose single block holds only the code that ENCODING
  // 12321 gives. Cases whose file is this header plus one bitmap byte use it.
  const std::string header8x1 = "FONTX2CONVERT." + std::string("\x08\x01\x01\x01\x9f\x88\x9f\x88", 8);
  std::string fullCell = "FONTX2CONVERT." + std::string("\xff\xff\x01\x01\x9f\x88\x9f\x88", 8);
  // A 255x255 cell stores 32 bytes per row over 255 rows, 8160 bytes in all. The input row of 63
  // 'f' digits and one 'e' gives 31 bytes of 0xFF and a last byte of 0xFE in each row.
  for (int i = 0; i < 8160; ++i) fullCell += static_cast<char>(i % 32 == 31 ? 0xFE : 0xFF);
  const std::string refused = "cannot convert in.bdf: ";
  // The output when no cell size is found: no progress, a block count of 0, then the refusal
  // naming the missing line.
  const std::string notBdf = "\ntable:0\n" + refused + "no FONTBOUNDINGBOX line, so no cell size: not a BDF font\n";
  // The start of the file for an 8x1 font with no blocks, as written for a font that holds no
  // glyphs.
  const std::string noGlyphs = "FONTX2CONVERT." + std::string("\x08\x01\x01\x00", 4);
  // A complete one-glyph font without its ENDFONT line. Used as it stands, it gives the cut-short
  // refusal; with ENDFONT added, it gives a normal run.
  const std::string wellFormed = "STARTFONT 2.1\nFONTBOUNDINGBOX 8 1 0 0\nCHARS 1\n"
                                 "STARTCHAR a\nENCODING 12321\nBBX 8 1 0 0\nBITMAP\n5a\nENDCHAR\n";
  // One run's input and its expectations. endOfOutput is matched only against the end of standard
  // output, so the progress entries before it need not be spelled out.
  struct Case {
    const char* name;
    std::string input;
    int status;
    std::string endOfOutput;
    std::string file;
    std::string output = "out.fnt";
    // Passed to runProcess together with the folder. Only the file-size case sets it, to 1000
    // bytes, below the 3226 bytes the file needs.
    long long fileSizeLimit = -1;
    mode_t mode = 0644;  // of the file already at out.fnt
  };
  // Traced: ENCODING 8481 and 8482 are JIS 0x2121 and 0x2122, which become Shift_JIS 8140 and
  // 8141. The second glyph's 7-wide box is reported as an error with its code in decimal (0x8141 =
  // 33089), and its byte is still written. A glyph with no ENDCHAR is likewise reported (0x889F =
  // 34975) and kept. These inputs have no STARTFONT line and are written without ENDFONT, while
  // the cut-short case, which has STARTFONT, is refused. The 30-digit width is reported as
  // 2147483647, the largest int.
  const Case cases[] = {
      // Written.
      {"a glyph whose box differs is reported and kept",
       "FONTBOUNDINGBOX 8 1 0 0\nENCODING 8481\nBBX 8 1 0 0\nBITMAP\n11\nENDCHAR\n"
       "ENCODING 8482\nBBX 7 1 0 0\nBITMAP\n22\nENDCHAR\n",
       0, "8x1\n8140                \r8141                \r\nerror : 33089\n\ntable:1\n",
       std::string("FONTX2CONVERT.\x08\x01\x01\x01\x40\x81\x41\x81\x11\x22", 24)},
      {"NUL bytes inside lines", withNul("FONTBOUNDINGBOX 8 1 0 0\nENC@ODING 1\nENCODING 12321\nBBX 8 1 0 0\nBITMAP\n@f\nENDCHAR\n"),
       0, "\ntable:1\n", header8x1 + "\x0f"},
      {"a 10 MB comment line", "FONTBOUNDINGBOX 8 1 0 0\nCOMMENT " + std::string(10'000'000, 'x') +
           "\nENCODING 12321\nBBX 8 1 0 0\nBITMAP\n5a\nENDCHAR\n",
       0, "\ntable:1\n", header8x1 + "\x5a"},
      {"255x255 cell", oneGlyphFont(255, 255, std::string(63, 'f') + "e"), 0, "\ntable:1\n", fullCell},
      {"missing ENDCHAR: the glyph ends where the next begins", "FONTBOUNDINGBOX 8 1 0 0\nENCODING 12321\nBBX 8 1 0 0\nBITMAP\n3c\n"
           "STARTCHAR b\nENCODING 12322\nBBX 8 1 0 0\nBITMAP\n42\nENDCHAR\n",
       0, "889f                \r\nerror : 34975\n88a0                \r\ntable:1\n",
       "FONTX2CONVERT." + std::string("\x08\x01\x01\x01\x9f\x88\xa0\x88\x3c\x42", 10)},
      {"a well-formed font", wellFormed + "ENDFONT\n", 0, "8x1\n889f                \r\ntable:1\n", header8x1 + "\x5a"},
      {"ENCODING values that are no JIS X 0208 code are left out",
       "FONTBOUNDINGBOX 8 1 0 0\nENCODING -1\nBBX 8 1 0 0\nBITMAP\n00\nENDCHAR\n"
       "ENCODING 123456789012345678901234567890\nBBX 8 1 0 0\nBITMAP\n00\nENDCHAR\nENCODING 12321\nBBX 8 1 0 0\nBITMAP\n5a\nENDCHAR\n",
       0, "8x1\n889f                \r\nskipped 2 glyphs with no Shift_JIS code, the first ENCODING -1\n\ntable:1\n",
       header8x1 + "\x5a"},
      {"a font without glyphs", "STARTFONT 2.1\nFONTBOUNDINGBOX 8 1 0 0\nCHARS 0\nENDFONT\n", 0, "8x1\n\ntable:0\n", noGlyphs},
      {"CHARS lower than the glyphs", "STARTFONT 2.1\nFONTBOUNDINGBOX 8 1 0 0\nCHARS 1\n"
       "ENCODING 12321\nBBX 8 1 0 0\nBITMAP\n5a\nENDCHAR\nENCODING 12322\nBBX 8 1 0 0\nBITMAP\na5\nENDCHAR\nENDFONT\n",
       0, "889f                \r88a0                \r\nCHARS gives 1 glyphs, the input holds 2\n\ntable:1\n",
       "FONTX2CONVERT." + std::string("\x08\x01\x01\x01\x9f\x88\xa0\x88\x5a\xa5", 10)},
      // Refused: nothing is written.
      {"no glyph has a code", "FONTBOUNDINGBOX 8 1 0 0\nENCODING -1\nBBX 8 1 0 0\nBITMAP\n00\nENDCHAR\n"
       "ENCODING 123456789012345678901234567890\nBBX 8 1 0 0\nBITMAP\n00\nENDCHAR\n",
       1, "8x1\n\nskipped 2 glyphs with no Shift_JIS code, the first ENCODING -1\n\ntable:0\n" + refused +
       "none of its 2 glyphs has a Shift_JIS code\n", untouched},
      {"CHARS that disagrees", "STARTFONT 2.1\nFONTBOUNDINGBOX 8 1 0 0\nCHARS 2\nENCODING 65\nENDCHAR\n"
       " ENCODING 12321\nBBX 8 1 0 0\nBITMAP\n5a\nENDCHAR\nENDFONT\n",
       1, "8x1\n\nskipped 1 glyphs with no Shift_JIS code, the first ENCODING 65\n\nCHARS gives 2 glyphs, the input holds 1\n\ntable:0\n" +
       refused + "none of its 1 glyphs has a Shift_JIS code\n", untouched},
      {"empty input", "", 1, notBdf, untouched},
      {"binary garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 1, notBdf, untouched},
      {"wide cell", "FONTBOUNDINGBOX 256 16 0 0\n", 1, refused + "cell width 256 is outside 1..255\n", untouched},
      {"256x16 cell with a glyph", oneGlyphFont(256, 16, std::string(64, 'f')), 1,
       refused + "cell width 256 is outside 1..255\n", untouched},
      {"no height", "FONTBOUNDINGBOX 16 0 0 0\n", 1, refused + "cell height 0 is outside 1..255\n", untouched},
      {"negative cell", "FONTBOUNDINGBOX -16 -16 0 0\n", 1, refused + "cell width -16 is outside 1..255\n", untouched},
      {"30-digit cell width", "FONTBOUNDINGBOX 123456789012345678901234567890 16 0 0\n", 1,
       refused + "cell width 2147483647 is outside 1..255\n", untouched},
      {"256 blocks", gridFont(256, 16, "abcd", 2), 1,
       "\ntable:256\n" + refused + "256 code blocks, but a FONTX2 file holds at most 255\n", untouched},
      {"cut short: no ENDFONT", wellFormed, 1,
       "\ntable:1\n" + refused + "the input ends before its ENDFONT line: it is cut short\n", untouched},
      {"ends inside a glyph", "FONTBOUNDINGBOX 8 1 0 0\nENCODING 8481\nBBX 8 1 0 0\nBITMAP\n00\n", 1,
       "\ntable:1\n" + refused + "the code blocks hold 1 codes but 0 glyphs were read: a glyph has no ENDCHAR "
       "before the input ends\n", untouched},
      // The output fails: the file already there is kept.
      {"full device", gridFont(100), 255, "\ntable:2\ncannot write /dev/full: No space left on device\n", untouched, "/dev/full"},
      {"missing folder", gridFont(100), 255,
       "\ntable:2\ncannot write none/out.fnt: cannot create a file in the folder none: No such file or directory\n",
       untouched, "none/out.fnt"},
      {"a read-only file", gridFont(100), 255, "\ntable:2\ncannot write out.fnt: Permission denied\n", untouched,
       "out.fnt", -1, 0444},
      {"a folder", gridFont(100), 255, "\ntable:2\ncannot write .: Is a directory\n", untouched, "."},
      {"file size limit", gridFont(100), 255, "\ntable:2\ncannot write out.fnt: File too large\n", untouched,
       "out.fnt", 1000},  // 3226 bytes to write
  };
  // Each case gets a fresh folder, so files from one case cannot affect the next.
  for (const Case& c : cases) {
    TempDir dir;
    writeFileBytes(dir.file("in.bdf"), c.input);
    writeFileBytes(dir.file("out.fnt"), untouched);
    // The mode is set after the bytes are written, so the 0444 case can still be prepared; the
    // converter then cannot open the existing file for writing.
    ASSERT_EQ(chmod(dir.file("out.fnt").c_str(), c.mode), 0);
    // runProcess receives the folder and the file-size limit, which is -1 in every case but the
    // last.
    const ProcessResult result = runProcess({KESTROW, "in.bdf", c.output}, {dir.path(), c.fileSizeLimit});
    EXPECT_EQ(result.status, c.status) << c.name;
    // Checked before substr, because otherwise the start position would wrap around below zero and
    // substr would throw std::out_of_range.
    ASSERT_GE(result.out.size(), c.endOfOutput.size()) << c.name << ": " << result.out;
    // Only the tail of the output is compared, so the cases need not list every progress entry
    // that comes before it.
    EXPECT_EQ(result.out.substr(result.out.size() - c.endOfOutput.size()), c.endOfOutput) << c.name;
    EXPECT_EQ(result.err, "") << c.name;
    // Cases that write to another path (/dev/full, none/out.fnt, .) still expect "precious" at
    // out.fnt.
    EXPECT_EQ(readFileBytes(dir.file("out.fnt")), c.file) << c.name;
    // Exactly these two entries: no temporary file remains after any outcome, and the
    // missing-folder case creates no folder.
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"in.bdf", "out.fnt"})) << c.name;
  }
}

// 255 is the largest block count that is accepted; the same font shape with 256 blocks is refused
// in the case table above.
TEST(Kestrow, ExactlyTwoHundredFiftyFiveBlocksFit) {
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), gridFont(255, 16, "abcd", 2));
  const ProcessResult result = runProcess({KESTROW, "in.bdf", "out.fnt"}, {dir.path()});
  EXPECT_EQ(result.status, EXIT_WRITTEN);
  // The written file parses without a problem, and its header gives 255 blocks with one glyph in
  // each.
  const FontxFile file = parseFontxFile(readFileBytes(dir.file("out.fnt")));
  EXPECT_EQ(file.problem, "");
  EXPECT_EQ(file.blockCount, 255);
  EXPECT_EQ(file.glyphs.size(), 255u);
}

// With the address space capped, the glyph storage cannot be allocated. The run must then print
// "out of memory" with the refusal status and leave the file at the output path as it was.
TEST(Kestrow, RunningOutOfMemoryIsReported) {
#ifdef KESTROW_SANITIZED
  GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), oneGlyphFont(255, 255, std::string(64, 'f')));
  writeFileBytes(dir.file("out.fnt"), "precious");
  // Too little address space for the glyph storage, enough to start.
  const ProcessResult result =
      runProcess({KESTROW, "in.bdf", "out.fnt"}, {dir.path(), -1, 12 << 20});
  // The limit 12 << 20 is 12,582,912 bytes. The expected output shows the cell size and the first
  // glyph's progress before the failure, so the process had started and begun converting.
  EXPECT_EQ(result.status, EXIT_INPUT_OR_FONT_REFUSED);
  EXPECT_EQ(result.out, "255x255\n889f                \r\nout of memory\n");
  // The existing file is kept, just as for any refusal.
  EXPECT_EQ(readFileBytes(dir.file("out.fnt")), "precious");
}

// 200,000 glyphs of 64x64 (100 MB stored, 240 MB of input through a FIFO) under a 64 MiB
// address-space limit: once more blocks are read than a FONTX2 file holds, the glyphs are only
// counted, and the run ends with the refusal, not out of memory.
TEST(Kestrow, AFontCertainToBeRefusedTakesNoMemoryHoweverLong) {
#ifdef KESTROW_SANITIZED
  GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
  TempDir dir;
  // The input is a FIFO, so the converter reads the font while it is being produced, and the font
  // never exists whole as a file.
  ASSERT_EQ(mkfifo(dir.file("in.bdf").c_str(), 0600), 0);
  signal(SIGPIPE, SIG_IGN);  // should the converter stop reading, the writer gets an error instead
  std::thread writer([&] {
    // Opening a FIFO for writing blocks until the converter opens it for reading; a failed open
    // ends the thread.
    const int fd = ::open(dir.file("in.bdf").c_str(), O_WRONLY);
    if (fd < 0) return;
    // Every glyph has ENCODING 8481, the same code. Since a repeated code starts a new block, each
    // of the 200,000 glyphs makes its own block, which the expected table:200000 confirms.
    std::string glyph = "STARTCHAR c\nENCODING 8481\nBBX 64 64 0 0\nBITMAP\n";
    for (int r = 0; r < 64; ++r) glyph += "0123456789abcdef\n";
    glyph += "ENDCHAR\n";
    // Glyphs are sent in batches of just over 1 MiB, which keeps the test's own memory small; the
    // first batch begins with the font header.
    std::string batch = "STARTFONT 2.1\nFONTBOUNDINGBOX 64 64 0 0\n";
    for (int i = 0; i < 200'000; ++i) {
      batch += glyph;
      if (batch.size() > (1 << 20) || i == 199'999) {
        // The last batch, whatever its size, gets the ENDFONT line, so the font is complete and
        // the refusal comes from the block count, not from a cut-short input.
        if (i == 199'999) batch += "ENDFONT\n";
        // A short or failed write, such as EPIPE once the converter has closed its end, stops the
        // writer so that the join below returns.
        if (write(fd, batch.data(), batch.size()) != static_cast<ssize_t>(batch.size())) break;
        batch.clear();
      }
    }
    ::close(fd);
  });
  // 64 << 20 is 67,108,864 bytes of address space, less than the 100 MB the glyphs would take if
  // they were stored.
  const ProcessResult result = runProcess({KESTROW, "in.bdf", "out.fnt"}, {dir.path(), -1, 64 << 20});
  // Joined after the run, because the writer ends only when every batch is written or a write
  // fails.
  writer.join();
  EXPECT_EQ(result.status, EXIT_INPUT_OR_FONT_REFUSED);
  // The printed block count is 200,000, so every glyph was read to the end and counted.
  const std::string end = "\ntable:200000\ncannot convert in.bdf: 200000 code blocks, but a FONTX2 file holds at most 255\n";
  ASSERT_GE(result.out.size(), end.size());
  EXPECT_EQ(result.out.substr(result.out.size() - end.size()), end);
}

}  // namespace
