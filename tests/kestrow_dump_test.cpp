// kestrow-dump as a process: checks, drawings, the PNG sheet, pairs, the text preview and the C
// array. Its notes for devices: device_notes_test.cpp; its edges: kestrow_dump_edges_test.cpp.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "job/exit_status.h"
#include "dump/dump_run.h"
#include "font_oracle.h"
#include "png_reading.h"
#include "fontx_files.h"
#include "test_support.h"

namespace {

// Each test runs these as separate processes: the converter, the viewer, and the sample BDF in the
// source tree, all given as paths by build-time macros.
const std::string KESTROW = KESTROW_PATH;
const std::string DUMP = KESTROW_DUMP_PATH;
const std::string SAMPLE = std::string(KESTROW_SOURCE_DIR) + "/examples/sample.bdf";

// The BDF glyph drawn from its hex rows, as the viewer should draw it.
std::string expectedDrawing(const BdfGlyphText& glyph, int width, int height) {
  // The cell comes back packed, each row taking (width+7)/8 bytes with the leftmost pixel in the
  // high bit. The drawing is one line per row, '#' for a set bit and '.' for a clear one, so every
  // line is width+1 characters long. The text preview test relies on that length when it cuts rows
  // apart.
  const std::string bytes = cellBytes(glyph, width, height);
  // Rows are padded to whole bytes: a width of 8 gives 1 byte, 9 gives 2, and 16 gives 2.
  const std::size_t rowSize = static_cast<std::size_t>(width + 7) / 8;
  std::string text;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto byte = static_cast<unsigned char>(bytes[static_cast<std::size_t>(y) * rowSize + static_cast<std::size_t>(x) / 8]);
      // Column x lies in byte x/8, counted from the high bit. For x = 9 in a 16-wide cell, that is
      // byte 1 under the mask 0x40.
      text += (byte >> (7 - x % 8)) & 1 ? '#' : '.';
    }
    text += '\n';
  }
  return text;
}

// Gives lowercase hex with no zero padding, e.g. 0x82a0 becomes "82a0" and 0x41 becomes "41", the
// same form as the viewer's labels in front of each drawing.
std::string hexCode(int code) {
  char text[8];
  std::snprintf(text, sizeof text, "%x", code);
  return text;
}

// Converts a BDF font, then asks the viewer to draw every glyph and compares each drawing with
// the BDF rows.
void expectEveryGlyphDrawnAsInTheBdf(const std::string& bdfPath) {
  TempDir dir;
  // A failed conversion stops the test, since every comparison after it reads the converted file.
  ASSERT_EQ(runProcess({KESTROW, bdfPath, dir.file("font.fnt")}).status, EXIT_WRITTEN);
  const BdfFontText bdf = parseBdfText(readFileBytes(bdfPath));
  std::vector<std::string> args{DUMP, dir.file("font.fnt")};
  std::string expected;
  for (const BdfGlyphText& glyph : bdf.glyphs) {
    // The glyph's BDF ENCODING is turned by shiftJisFromIconv into the code the viewer is asked
    // for. That code is used both as an argument and as the expected label.
    const std::string code = hexCode(shiftJisFromIconv(static_cast<int>(glyph.encoding)));
    args.push_back(code);
    // Every requested code adds a block "\n<code>:\n<drawing>", in the same order as the
    // arguments.
    expected += "\n" + code + ":\n" + expectedDrawing(glyph, bdf.width, bdf.height);
  }
  const ProcessResult result = runProcess(args);
  EXPECT_EQ(result.status, DUMP_OK);
  // The description ends at the first blank line. Starting one past its first newline leaves
  // "\n82a0:\n...", which lines up with the way expected begins.
  const std::size_t drawings = result.out.find("\n\n");
  ASSERT_NE(drawings, std::string::npos);
  // Compared as a single boolean, so a mismatch reports the BDF path rather than two whole-font
  // dumps.
  EXPECT_TRUE(result.out.substr(drawings + 1) == expected) << bdfPath;
}

TEST(KestrowDump, DescribesTheConvertedSample) {
  TempDir dir;
  ASSERT_EQ(runProcess({KESTROW, SAMPLE, dir.file("sample.fnt")}).status, EXIT_WRITTEN);
  const ProcessResult result = runProcess({DUMP, "sample.fnt"}, {dir.path()});
  EXPECT_EQ(result.status, DUMP_OK);
  // The sample gives nine blocks holding 3+8 = 11 glyphs, and each 16x16 glyph takes 2 bytes a
  // row, 32 bytes in all.
  EXPECT_EQ(result.out,
            "file: sample.fnt\nmagic: FONTX2\nfont name: CONVERT.\ncell: 16x16 pixels, 2 bytes a row\n"
            "code kind: 1 (double-byte, with a block table)\nblocks: 9\n"
            "  1: 82a0-82a2 (3 codes)\n  2: 88ea-88ea (1 codes)\n  3: 8e4f-8e4f (1 codes)\n"
            "  4: 8e52-8e52 (1 codes)\n  5: 90ec-90ec (1 codes)\n  6: 9363-9363 (1 codes)\n"
            "  7: 93f1-93f1 (1 codes)\n  8: 93fa-93fa (1 codes)\n  9: 967b-967b (1 codes)\n"
            "glyphs: 11 of 32 bytes\n");
}

TEST(KestrowDump, DrawsEverySampleGlyphAsTheBdfHasIt) { expectEveryGlyphDrawnAsInTheBdf(SAMPLE); }

TEST(KestrowDump, DrawsEveryGlyphOfARealFontAsTheBdfHasIt) {
  // This test needs an external tool and a system font, and it skips rather than fails when either
  // is missing.
  const std::string font = "/usr/share/fonts/X11/misc/shnmk16.pcf.gz";
  if (std::system("command -v pcf2bdf >/dev/null 2>&1") != 0 || access(font.c_str(), R_OK) != 0)
    GTEST_SKIP() << "needs Debian's pcf2bdf and xfonts-shinonome";
  TempDir dir;
  // The PCF font is turned into BDF first, because the converter and the oracle both read BDF.
  ASSERT_EQ(std::system(("pcf2bdf -o '" + dir.file("font.bdf") + "' '" + font + "'").c_str()), 0);
  expectEveryGlyphDrawnAsInTheBdf(dir.file("font.bdf"));
}

TEST(KestrowDump, NamesEachCorruption) {
  TempDir dir;
  ASSERT_EQ(runProcess({KESTROW, SAMPLE, dir.file("good.fnt")}).status, EXIT_WRITTEN);
  const std::string good = readFileBytes(dir.file("good.fnt"));
  // 17 header bytes plus a 1-byte block count, then nine blocks of 4 bytes and eleven glyphs of 32
  // bytes: 18 + 36 + 352 = 406.
  ASSERT_EQ(good.size(), 18u + 36u + 11u * 32u);
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  };
  std::string wrongMagic = good, moreBlocks = good, fewerBlocks = good, backwards = good;
  // Index 5 is the '2' of "FONTX2".
  wrongMagic[5] = '3';
  // Byte 17 is the block count, 9 in the good file. With 10 blocks, the table runs 4 bytes further
  // and its tenth block covers 5 codes, so the file should be 18 + 40 + 16 x 32 = 570 bytes. With
  // 8 blocks, the last single-code block drops out: 18 + 32 + 10 x 32 = 370.
  moreBlocks[17] = 10;
  fewerBlocks[17] = 8;
  // Block 1's start sits at bytes 18-19 and its end at bytes 20-21, low byte first, so the end
  // reads as 0x8210.
  backwards[20] = '\x10';  // block 1 ends at 8210, below its start 82a0
  backwards[21] = '\x82';
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() - 1),
       "file size: 405 bytes, but the header and block table call for 406 (11 glyphs of 32 bytes)"},
      {"too short for a header", good.substr(0, 10), "file size: 10 bytes, shorter than the 17-byte header"},
      {"wrong magic", wrongMagic, "magic: \"FONTX3\", not \"FONTX2\""},
      // The tenth block is read from the first glyph's bytes 00 00 04 00: 0000-0004.
      {"block count one more", moreBlocks,
       "file size: 406 bytes, but the header and block table call for 570 (16 glyphs of 32 bytes)"},
      {"block count one less", fewerBlocks,
       "file size: 406 bytes, but the header and block table call for 370 (10 glyphs of 32 bytes)"},
      {"block end below start", backwards, "block 1 of 9: ends at 8210, below its start 82a0"},
  };
  // The same bad.fnt is rewritten for each case. Each message is expected once, prefixed by the
  // file name, with status 1.
  for (const Case& c : cases) {
    writeFileBytes(dir.file("bad.fnt"), c.bytes);
    const ProcessResult result = runProcess({DUMP, "bad.fnt"}, {dir.path()});
    EXPECT_EQ(result.status, DUMP_CHECK_FAILED) << c.name;
    EXPECT_EQ(result.out, "bad.fnt: " + c.message + "\n") << c.name;
  }
}

TEST(KestrowDump, ReadsSingleByteFonts) {
  // Code kind 0: the 17-byte header, then 256 glyphs of 8x2 for codes 00 to ff.
  std::string font = "FONTX2SINGLE..";
  // The length 3 is needed because the literal holds a NUL, and the constructor would stop there
  // without a length. The bytes are width 8, height 2 and code kind 0, which completes the 17-byte
  // header after the 6-byte magic and the 8-byte name.
  font += std::string("\x08\x02\x00", 3);
  // Glyph c has row 0 equal to c and row 1 equal to 0x81. So code 41 draws .#.....# over #......#.
  for (int code = 0; code < 256; ++code) font += std::string{static_cast<char>(code), '\x81'};
  TempDir dir;
  writeFileBytes(dir.file("ank.fnt"), font);
  const ProcessResult result = runProcess({DUMP, "ank.fnt", "41"}, {dir.path()});
  EXPECT_EQ(result.status, DUMP_OK);
  EXPECT_EQ(result.out,
            "file: ank.fnt\nmagic: FONTX2\nfont name: SINGLE..\ncell: 8x2 pixels, 1 bytes a row\n"
            "code kind: 0 (single-byte, codes 00 to ff)\nglyphs: 256 of 2 bytes\n"
            "\n41:\n.#.....#\n#......#\n");
  // 17 + 256 x 2 = 529 bytes are needed; dropping the last glyph leaves 527.
  writeFileBytes(dir.file("short.fnt"), font.substr(0, font.size() - 2));
  EXPECT_EQ(runProcess({DUMP, "short.fnt"}, {dir.path()}).out,
            "short.fnt: file size: 527 bytes, but the header calls for 529 (256 glyphs of 2 bytes)\n");
}

TEST(KestrowDump, AbsentCodesAndWrongArguments) {
  TempDir dir;
  ASSERT_EQ(runProcess({KESTROW, SAMPLE, dir.file("s.fnt")}).status, EXIT_WRITTEN);
  // 8140 lies in no block of the sample. The description still prints, and the missing code ends
  // the output with status 1.
  const ProcessResult absent = runProcess({DUMP, "s.fnt", "8140"}, {dir.path()});
  EXPECT_EQ(absent.status, DUMP_CHECK_FAILED);
  EXPECT_EQ(absent.out.substr(absent.out.rfind("\n\n")), "\n\n8140: not in the font\n");

  const ProcessResult help = runProcess({DUMP, "--help"});
  EXPECT_EQ(help.status, DUMP_OK);
  EXPECT_EQ(help.out.rfind("usage: kestrow-dump FILE [CODE...]\n", 0), 0u);
  // In the help text, the examples must come before the options.
  EXPECT_LT(help.out.find("\nExamples:\n  kestrow-dump sample.fnt "), help.out.find("\nOptions:\n  FILE [CODE...] "));
  EXPECT_NE(help.out.find("\nOptions:\n  FILE [CODE...] "), std::string::npos);
  const ProcessResult version = runProcess({DUMP, "--version"});
  EXPECT_EQ(version.status, DUMP_OK);
  EXPECT_EQ(version.out, "kestrow-dump " KESTROW_VERSION "\n");
  // The four cases are no file at all, a code that is not hex, --png taking s.fnt as its path and
  // leaving no file, and an unknown option. Each one prints the full help with the usage status.
  for (const auto& args : {std::vector<std::string>{DUMP}, std::vector<std::string>{DUMP, "s.fnt", "xyz"},
                           std::vector<std::string>{DUMP, "--png", "s.fnt"},
                           std::vector<std::string>{DUMP, "--frobnicate", "s.fnt"}}) {
    const ProcessResult wrong = runProcess(args, {dir.path()});
    EXPECT_EQ(wrong.status, DUMP_USAGE);
    EXPECT_EQ(wrong.out, help.out);
  }
  EXPECT_EQ(runProcess({DUMP, "missing.fnt"}, {dir.path()}).out,
            "cannot open missing.fnt: No such file or directory\n");
  // A single-byte file holds codes 00..FF: 100 is not among them (its glyph would lie past the
  // file's end).
  std::string half = std::string("FONTX2HALFFONT") + '\x08' + '\x02' + '\0';
  for (int code = 0; code < 256; ++code) half += std::string(2, static_cast<char>(code));
  writeFileBytes(dir.file("half.fnt"), half);
  const ProcessResult beyond = runProcess({DUMP, "half.fnt", "ff", "100"}, {dir.path()});
  EXPECT_EQ(beyond.status, DUMP_CHECK_FAILED);
  EXPECT_EQ(beyond.out.substr(beyond.out.rfind("\n\n")), "\n\n100: not in the font\n") << beyond.out;
  EXPECT_NE(beyond.out.find("ff:\n########\n########\n"), std::string::npos) << beyond.out;
  // A header whose cell has no pixels in either direction describes no glyph.
  for (const auto& [width, height] : {std::pair{0, 16}, std::pair{16, 0}}) {
    writeFileBytes(dir.file("empty.fnt"), doubleByteHeader(width, height, {}));
    const ProcessResult empty = runProcess({DUMP, "empty.fnt"}, {dir.path()});
    EXPECT_EQ(empty.status, DUMP_CHECK_FAILED);
    EXPECT_EQ(empty.out, "empty.fnt: cell: " + std::to_string(width) + "x" + std::to_string(height) + " has no pixels\n");
  }
}

TEST(KestrowDump, ContactSheetShowsEveryGlyphInCodeOrder) {
  TempDir dir;
  ASSERT_EQ(runProcess({KESTROW, SAMPLE, dir.file("s.fnt")}).status, EXIT_WRITTEN);
  const ProcessResult result = runProcess({DUMP, "--png", "sheet.png", "s.fnt"}, {dir.path()});
  ASSERT_EQ(result.status, DUMP_OK) << result.out;

  GrayImage image;
  ASSERT_TRUE(readGrayPng(dir.file("sheet.png"), image));
  const std::vector<std::uint8_t>& pixels = image.pixels;
  // Eleven 16x16 glyphs in one row, a pixel apart.
  EXPECT_EQ(image.width, 11u * 17u - 1u);
  EXPECT_EQ(image.height, 16u);

  // The sample's glyphs are in code order already: glyph i stands at x = 17 i.
  const BdfFontText bdf = parseBdfText(readFileBytes(SAMPLE));
  for (std::size_t i = 0; i < bdf.glyphs.size(); ++i) {
    const std::string drawing = expectedDrawing(bdf.glyphs[i], 16, 16);
    std::string fromPng;
    for (int y = 0; y < 16; ++y) {
      // Only a pixel value of 0 counts as ink; any other gray value reads as paper.
      for (int x = 0; x < 16; ++x) fromPng += pixels[static_cast<std::size_t>(y) * image.width + 17 * i + static_cast<std::size_t>(x)] == 0 ? '#' : '.';
      fromPng += '\n';
    }
    EXPECT_EQ(fromPng, drawing) << "glyph " << i;
    // The gap column is checked only between glyphs, because after the last glyph comes the image
    // edge, not a gap.
    if (i + 1 < bdf.glyphs.size()) {
      for (int y = 0; y < 16; ++y) EXPECT_EQ(pixels[static_cast<std::size_t>(y) * image.width + 17 * i + 16], 255) << "gap after glyph " << i;
    }
  }
}

}  // namespace

namespace {

// A file far larger than its header says, a pipe that never ends, and an output that cannot be
// written: each ends with a message and status 1, without reading more than the header promises.
TEST(KestrowDump, HugeEndlessAndUnwritableEndInAMessage) {
  TempDir dir;
  ASSERT_EQ(runProcess({KESTROW, SAMPLE, dir.file("s.fnt")}).status, EXIT_WRITTEN);
  const std::string good = readFileBytes(dir.file("s.fnt"));
  writeFileBytes(dir.file("huge.fnt"), good);
  // The file keeps its 406 real bytes and is stretched to 8 GiB. The message must report that full
  // size against the 406 the header calls for.
  ASSERT_EQ(truncate(dir.file("huge.fnt").c_str(), 8LL << 30), 0);  // 8 GiB, all but the start a hole

  const ProcessResult huge = runProcess({DUMP, "huge.fnt"}, {dir.path()});
  EXPECT_EQ(huge.status, DUMP_CHECK_FAILED);
  EXPECT_EQ(huge.out, "huge.fnt: file size: 8589934592 bytes, but the header and block table call for 406 "
                      "(11 glyphs of 32 bytes)\n");

  // /dev/zero never ends, so the pipe gives no size. The viewer can only say there are more bytes
  // than the 406 it expects.
  const ProcessResult endless =
      runProcess({"/bin/sh", "-c", "cat s.fnt /dev/zero | '" + DUMP + "' /dev/stdin"}, {dir.path()});
  EXPECT_EQ(endless.status, DUMP_CHECK_FAILED);
  EXPECT_EQ(endless.out, "/dev/stdin: file size: more than 406 bytes, but the header and block table call for "
                         "406 (11 glyphs of 32 bytes)\n");

  // "file: " is 6 characters and "s.fnt" is 5. Swapping in the pipe's name makes the direct run's
  // output match the piped one.
  const ProcessResult piped = runProcess({"/bin/sh", "-c", "cat s.fnt | '" + DUMP + "' /dev/stdin 82a0"}, {dir.path()});
  EXPECT_EQ(piped.status, DUMP_OK);
  EXPECT_EQ(piped.out, runProcess({DUMP, "s.fnt", "82a0"}, {dir.path()}).out.replace(6, 5, "/dev/stdin"));

  // Writes to /dev/full fail with ENOSPC. The reason goes to standard error, and the status is 1.
  const ProcessResult full = runProcess({"/bin/sh", "-c", "'" + DUMP + "' s.fnt > /dev/full"}, {dir.path()});
  EXPECT_EQ(full.status, DUMP_CHECK_FAILED);
  EXPECT_EQ(full.err, "kestrow-dump: cannot write standard output: No space left on device\n");
}

// A pair is a single-byte and a double-byte file of one height; anything else is said plainly.
TEST(KestrowDump, PairNeedsBothKindsAndOneHeight) {
  TempDir dir;
  ASSERT_EQ(runProcess({KESTROW, SAMPLE, dir.file("full.fnt")}).status, EXIT_WRITTEN);
  // A BDF with only a bounding box and a JISX0201 registry converts into a single-byte file. The
  // pair report expects that file to hold 256 glyphs, 8 pixels wide.
  const auto singleByte = [&](const std::string& name, int height) {
    std::string font = "STARTFONT 2.1\nFONTBOUNDINGBOX 8 " + std::to_string(height) +
                       " 0 0\nCHARSET_REGISTRY \"JISX0201.1976\"\nENDFONT\n";
    writeFileBytes(dir.file(name + ".bdf"), font);
    ASSERT_EQ(runProcess({KESTROW, name + ".bdf", name + ".fnt"}, {dir.path()}).status, EXIT_WRITTEN);
  };
  singleByte("half", 16);
  singleByte("low", 14);
  struct Case {
    std::string half, full;
    int status;
    std::string end;
  };
  // When the two files are swapped, both lines are expected: one for each file in the wrong place.
  const Case cases[] = {
      {"half.fnt", "full.fnt", 0, "a pair: single-byte and double-byte, both 16 pixels high\n"},
      {"low.fnt", "full.fnt", 1,
       "not a pair: low.fnt is 14 pixels high, full.fnt 16; the two files of a pair have the same height\n"},
      {"full.fnt", "half.fnt", 1,
       "not a pair: full.fnt is code kind 1 (double-byte), the half-width file must be code kind 0 (single-byte)\n"
       "not a pair: half.fnt is code kind 0 (single-byte), the full-width file must be code kind 1 (double-byte)\n"},
      {"half.fnt", "missing.fnt", 1, "cannot open missing.fnt: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult result = runProcess({DUMP, "--pair", c.half, c.full}, {dir.path()});
    EXPECT_EQ(result.status, c.status) << c.half << " " << c.full;
    // This keeps the tail comparison valid. With a shorter output, the subtraction below would
    // wrap and substr would throw.
    ASSERT_GE(result.out.size(), c.end.size());
    EXPECT_EQ(result.out.substr(result.out.size() - c.end.size()), c.end);
  }
  // --pair needs two files, and a single file is a usage error.
  EXPECT_EQ(runProcess({DUMP, "--pair", "half.fnt"}, {dir.path()}).status, DUMP_USAGE);
  EXPECT_EQ(runProcess({DUMP, "--pair", "half.fnt", "full.fnt"}, {dir.path()}).out,
            "half-width: half.fnt: code kind 0 (single-byte), 8x16 pixels, 256 glyphs\n"
            "full-width: full.fnt: code kind 1 (double-byte), 16x16 pixels, 11 glyphs\n"
            "a pair: single-byte and double-byte, both 16 pixels high\n");
}

}  // namespace

namespace {

// The glyph of the BDF font whose ENCODING is `encoding`, or null.
const BdfGlyphText* bdfGlyph(const BdfFontText& font, long long encoding) {
  // Returns the first glyph whose encoding matches. Callers assert the result is not null before
  // drawing it.
  for (const BdfGlyphText& glyph : font.glyphs)
    if (glyph.encoding == encoding) return &glyph;
  return nullptr;
}

// A line of text drawn from a Shinonome pair equals the BDF glyphs' rows side by side: ASCII and
// half-width katakana from the JIS X 0201 font, the rest from the JIS X 0208 font under the JIS
// code that iconv gives. Then the same drawing as a PNG.
TEST(KestrowDump, TextPreviewPlacesTheBdfGlyphsSideBySide) {
  const std::string halfPcf = "/usr/share/fonts/X11/misc/shnm8x16r.pcf.gz";
  const std::string fullPcf = "/usr/share/fonts/X11/misc/shnmk16.pcf.gz";
  if (std::system("command -v pcf2bdf >/dev/null 2>&1") != 0 || access(halfPcf.c_str(), R_OK) != 0 ||
      access(fullPcf.c_str(), R_OK) != 0)
    GTEST_SKIP() << "needs Debian's pcf2bdf and xfonts-shinonome";
  TempDir dir;
  ASSERT_EQ(std::system(("pcf2bdf -o '" + dir.file("half.bdf") + "' " + halfPcf).c_str()), 0);
  ASSERT_EQ(std::system(("pcf2bdf -o '" + dir.file("full.bdf") + "' " + fullPcf).c_str()), 0);
  ASSERT_EQ(runProcess({KESTROW, "half.bdf", "half.fnt"}, {dir.path()}).status, EXIT_WRITTEN);
  ASSERT_EQ(runProcess({KESTROW, "full.bdf", "full.fnt"}, {dir.path()}).status, EXIT_WRITTEN);
  const BdfFontText half = parseBdfText(readFileBytes(dir.file("half.bdf")));
  const BdfFontText full = parseBdfText(readFileBytes(dir.file("full.bdf")));

  // "Aｶ字あ!": A and ! from the half font (ASCII), ｶ as B6, あ (JIS 2422) and 字 (JIS 3B7A).
  const std::string text = "A\xef\xbd\xb6\xe5\xad\x97\xe3\x81\x82!";
  const std::vector<std::pair<const BdfGlyphText*, int>> glyphs = {
      {bdfGlyph(half, 'A'), 8}, {bdfGlyph(half, 0xB6), 8}, {bdfGlyph(full, 0x3B7A), 16},
      {bdfGlyph(full, 0x2422), 16}, {bdfGlyph(half, '!'), 8}};
  std::vector<std::string> rows(16);
  for (const auto& [glyph, width] : glyphs) {
    ASSERT_NE(glyph, nullptr);
    const std::string drawing = expectedDrawing(*glyph, width, 16);
    // Row y of a drawing starts at y x (width+1), since each row carries its newline. Cutting
    // width characters from there and appending them lays the glyphs side by side.
    for (int y = 0; y < 16; ++y) rows[static_cast<std::size_t>(y)] += drawing.substr(static_cast<std::size_t>(y) * (width + 1), static_cast<std::size_t>(width));
  }
  std::string expected;
  for (const std::string& row : rows) expected += row + "\n";

  const ProcessResult drawn = runProcess({DUMP, "--text", text, "half.fnt", "full.fnt"}, {dir.path()});
  EXPECT_EQ(drawn.status, DUMP_OK);
  EXPECT_EQ(drawn.out, expected);
  // The files in either order.
  EXPECT_EQ(runProcess({DUMP, "--text", text, "full.fnt", "half.fnt"}, {dir.path()}).out, expected);

  // Two lines: the PNG holds both, a row of paper between them.
  const ProcessResult png =
      runProcess({DUMP, "--text", text + "\n" + text, "--png", "text.png", "half.fnt", "full.fnt"}, {dir.path()});
  ASSERT_EQ(png.status, DUMP_OK) << png.out;
  EXPECT_EQ(png.out, "text preview: text.png\n");
  GrayImage image;
  ASSERT_TRUE(readGrayPng(dir.file("text.png"), image));
  const std::vector<std::uint8_t>& pixels = image.pixels;
  ASSERT_EQ(image.width, 56u);
  ASSERT_EQ(image.height, 33u);
  std::string fromPng;
  for (std::size_t y = 0; y < 33; ++y) {
    for (std::size_t x = 0; x < 56; ++x) fromPng += pixels[y * 56 + x] == 0 ? '#' : '.';
    fromPng += '\n';
  }
  // The picture must be the text drawing, then an all-paper row, then the text drawing again.
  EXPECT_EQ(fromPng, expected + std::string(56, '.') + "\n" + expected);
}

TEST(KestrowDump, TextPreviewErrors) {
  TempDir dir;
  ASSERT_EQ(runProcess({KESTROW, SAMPLE, dir.file("full.fnt")}).status, EXIT_WRITTEN);
  writeFileBytes(dir.file("low.bdf"), "STARTFONT 2.1\nFONTBOUNDINGBOX 8 14 0 0\nCHARSET_REGISTRY \"ISO8859\"\nENDFONT\n");
  ASSERT_EQ(runProcess({KESTROW, "low.bdf", "low.fnt"}, {dir.path()}).status, EXIT_WRITTEN);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string end;
  };
  // The cases run in this order: heights that differ, two double-byte files, characters without
  // glyphs (still drawn, but status 1), bytes that are not UTF-8, empty text sent to a PNG, and
  // too few or too many files. The last two check only the status, since their expected tail is
  // empty.
  const Case cases[] = {
      {{"--text", "\xe3\x81\x82", "low.fnt", "full.fnt"}, 1,
       "not a pair: low.fnt is 14 pixels high, full.fnt 16; the two files of a pair have the same height\n"},
      {{"--text", "\xe3\x81\x82", "full.fnt", "full.fnt"}, 1,
       "not a pair: full.fnt and full.fnt are both code kind 1 (double-byte)\n"},
      // あ is 82a0, in the sample; A has no single-byte file to come from; 漢 is not in the sample.
      {{"--text", "\xe3\x81\x82" "A\xe6\xbc\xa2", "full.fnt"}, 1,
       "no glyph for 2 characters, the first U+0041: drawn as empty boxes\n"},
      {{"--text", "\xff", "full.fnt"}, 1, "the text is not UTF-8: the byte at offset 0 begins no character\n"},
      {{"--text", "", "--png", "empty.png", "full.fnt"}, 1, "cannot write empty.png: the text has nothing to draw\n"},
      {{"--text", "x"}, 2, ""},
      {{"--text", "x", "a.fnt", "b.fnt", "c.fnt"}, 2, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{DUMP};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProcessResult result = runProcess(argv, {dir.path()});
    // Each case is labelled by its second argument, the text.
    EXPECT_EQ(result.status, c.status) << c.args[1];
    ASSERT_GE(result.out.size(), c.end.size());
    EXPECT_EQ(result.out.substr(result.out.size() - c.end.size()), c.end) << c.args[1];
  }
  // The missing characters are boxes of their cell: A a 16-pixel box, as there is no half-width file.
  const ProcessResult boxes = runProcess({DUMP, "--text", "A", "full.fnt"}, {dir.path()});
  // 34 characters are the first two rows of the box: 16 '#' and a newline, then '#', 14 '.', '#'
  // and a newline.
  EXPECT_EQ(boxes.out.substr(0, 34), std::string(16, '#') + "\n#" + std::string(14, '.') + "#\n");
}

// The C header compiles, and the array it holds is the file, byte for byte.
TEST(KestrowDump, CArrayCompilesToTheFileItself) {
  // This test compiles the header with the system C compiler, and it skips if none is found.
  if (std::system("command -v cc >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs a C compiler";
  TempDir dir;
  ASSERT_EQ(runProcess({KESTROW, SAMPLE, dir.file("sample.fnt")}).status, EXIT_WRITTEN);
  const ProcessResult header = runProcess({DUMP, "--c-array", "sample_font", "sample.fnt"}, {dir.path()});
  ASSERT_EQ(header.status, DUMP_OK);
  EXPECT_EQ(header.out.substr(0, header.out.find('\n')),
            "/* sample.fnt as a FONTX2 font: 16x16 pixels, code kind 1 (double-byte), 11 glyphs in 9 blocks, 406 bytes.");
  // The array exactly, to the header's end: 16 bytes a line, the last, partial line ended as the others.
  const std::string font = readFileBytes(dir.file("sample.fnt"));
  // The array is declared with the file's exact length. Each line starts with three spaces, then "
  // 0xNN," for every byte, up to 16 a line. So 406 bytes give 25 full lines and a last line of 6,
  // all ending in a comma.
  std::string array = "static const uint8_t sample_font[406] = {\n";
  for (std::size_t i = 0; i < font.size(); i += 16) {
    array += "   ";
    for (std::size_t k = i; k < std::min(i + 16, font.size()); ++k) {
      char hex[8];
      std::snprintf(hex, sizeof hex, " 0x%02x,", static_cast<unsigned char>(font[k]));
      array += hex;
    }
    array += "\n";
  }
  // The array and its closing brace are the last thing before the guard's #endif.
  EXPECT_EQ(header.out.substr(header.out.find("static const")), array + "};\n\n#endif\n");
  writeFileBytes(dir.file("sample_font.h"), header.out);
  // Including the header twice checks that a second inclusion compiles. The program writes
  // SAMPLE_FONT_SIZE bytes and succeeds only if that count equals the array's size.
  writeFileBytes(dir.file("main.c"),
                 "#include <stdio.h>\n#include \"sample_font.h\"\n#include \"sample_font.h\"\n"
                 "int main(void) { return fwrite(sample_font, 1, SAMPLE_FONT_SIZE, stdout) == sizeof sample_font ? 0 : 1; }\n");
  // -Werror turns any warning the header causes into a failure. The program's output is then
  // compared with the font byte for byte.
  const ProcessResult compiled = runProcess(
      {"/bin/sh", "-c", "cc -std=c99 -Wall -Werror -o dump main.c && ./dump > round.fnt"}, {dir.path()});
  ASSERT_EQ(compiled.status, DUMP_OK) << compiled.err;
  EXPECT_EQ(readFileBytes(dir.file("round.fnt")), readFileBytes(dir.file("sample.fnt")));

  // Names starting with a digit, names with a hyphen or a space, the keyword static, and the empty
  // name are each refused as usage errors.
  for (const char* bad : {"1font", "my-font", "static", "", "x y"})
    EXPECT_EQ(runProcess({DUMP, "--c-array", bad, "sample.fnt"}, {dir.path()}).status, DUMP_USAGE) << bad;
}

}  // namespace
