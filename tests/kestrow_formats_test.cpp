// The built converter on fonts that are not BDF text: gzip, PCF (against pcf2bdf), --place, and
// outline fonts as TTF, WOFF and collections. Every PCF font on the machine is compared with
// pcf2bdf in shelf_pcf_test.cpp.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "job/job.h"
#include "job/font_input.h"
#include "job/report_text.h"
#include "test_support.h"

namespace {

const std::string KESTROW = KESTROW_PATH;

int shell(const std::string& command) { return std::system(command.c_str()); }

// A small BDF font made here: glyphs with boxes of their own, one of them wider than the cell.
const std::string SMALL_BDF =
    "STARTFONT 2.1\nFONT -Test-Small-Medium-R-Normal--8-80-75-75-C-80-JISX0208.1983-0\nSIZE 8 75 75\n"
    "FONTBOUNDINGBOX 8 8 0 -2\nSTARTPROPERTIES 2\nFONT_ASCENT 6\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS 3\n"
    "STARTCHAR a\nENCODING 8481\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 8 8 0 -2\nBITMAP\n"
    "FF\n81\n81\n81\n81\n81\n81\nFF\nENDCHAR\n"
    "STARTCHAR b\nENCODING 8482\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 3 2 2 1\nBITMAP\nE0\nA0\nENDCHAR\n"
    "STARTCHAR c\nENCODING 8483\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 4 3 6 4\nBITMAP\nF0\n90\nF0\nENDCHAR\n"
    "ENDFONT\n";

Converted convert(const std::vector<std::string>& options, const std::string& input, const std::string& output) {
  return convertWith(KESTROW, options, input, output);
}

TEST(KestrowFormats, AGzippedBdfConvertsAsTheBdf) {
  TempDir dir;
  writeFileBytes(dir.file("f.bdf"), SMALL_BDF);
  ASSERT_EQ(shell("gzip -c '" + dir.file("f.bdf") + "' > '" + dir.file("f.bdf.gz") + "'"), 0);
  const Converted plain = convert({}, dir.file("f.bdf"), dir.file("a.fnt"));
  const Converted gzipped = convert({}, dir.file("f.bdf.gz"), dir.file("b.fnt"));
  EXPECT_EQ(plain.status, EXIT_WRITTEN);
  EXPECT_EQ(gzipped.status, plain.status);
  EXPECT_EQ(gzipped.out, plain.out);
  EXPECT_EQ(gzipped.file, plain.file);
  EXPECT_FALSE(plain.file.empty());
}

// Zero padding after the gzip data (a tape's or a disk image's blocks): gzip -d takes the data, and
// so does kestrow, saying what it ignored.
TEST(KestrowFormats, APaddedGzipFileConvertsAsItsDataAndSaysWhatItIgnored) {
  TempDir dir;
  writeFileBytes(dir.file("f.bdf"), SMALL_BDF);
  ASSERT_EQ(shell("(gzip -c '" + dir.file("f.bdf") + "'; head -c 1000 /dev/zero) > '" + dir.file("f.gz") + "'"), 0);
  ASSERT_EQ(shell("gzip -dc '" + dir.file("f.gz") + "' | cmp -s - '" + dir.file("f.bdf") + "'"), 0);
  const Converted plain = convert({}, dir.file("f.bdf"), dir.file("a.fnt"));
  const Converted padded = convert({}, dir.file("f.gz"), dir.file("b.fnt"));
  EXPECT_EQ(padded.status, EXIT_WRITTEN);
  EXPECT_EQ(padded.file, plain.file);
  const std::string line = "\nignored 1000 bytes after the gzip data\n";
  ASSERT_NE(padded.out.find(line), std::string::npos) << padded.out;
  EXPECT_EQ(replaced(padded.out, line, ""), plain.out);
}

TEST(KestrowFormats, GzipInsideGzipIsRefused) {
  TempDir dir;
  writeFileBytes(dir.file("f.bdf"), SMALL_BDF);
  ASSERT_EQ(shell("gzip -c '" + dir.file("f.bdf") + "' | gzip -c > '" + dir.file("f.gz.gz") + "'"), 0);
  const ProcessResult result = runProcess({KESTROW, dir.file("f.gz.gz"), dir.file("out.fnt")});
  EXPECT_EQ(result.status, EXIT_INPUT_OR_FONT_REFUSED);
  EXPECT_EQ(result.out, "cannot convert " + dir.file("f.gz.gz") + ": it is gzip data inside gzip data\n");
}

TEST(KestrowFormats, CutGzipIsRefusedWithTheFileNamedAndTheOutputUntouched) {
  TempDir dir;
  writeFileBytes(dir.file("f.bdf"), std::string(100000, 'S'));
  ASSERT_EQ(shell("gzip -c '" + dir.file("f.bdf") + "' | head -c 100 > '" + dir.file("f.gz") + "'"), 0);
  writeFileBytes(dir.file("out.fnt"), "old");
  const ProcessResult result = runProcess({KESTROW, dir.file("f.gz"), dir.file("out.fnt")});
  EXPECT_EQ(result.status, EXIT_INPUT_OR_FONT_REFUSED);
  EXPECT_EQ(result.out, "cannot convert " + dir.file("f.gz") + ": the gzip data is cut short\n");
  EXPECT_EQ(readFileBytes(dir.file("out.fnt")), "old");
}

// A binary font larger than kestrow reads: a file is refused by its size, before it is read, so
// a sparse 600 MB file with a TrueType signature costs no memory.
TEST(KestrowFormats, ABinaryFileAboveTheBoundIsRefusedBeforeItIsRead) {
  TempDir dir;
  ASSERT_EQ(shell("printf '\\000\\001\\000\\000' > '" + dir.file("huge.ttf") + "' && truncate -s 600M '" +
                  dir.file("huge.ttf") + "'"),
            0);
  ProcessOptions options{dir.path()};
#ifndef KESTROW_SANITIZED
  options.memoryLimit = 256LL << 20;  // read whole, the file would need 600 MB
#endif
  const ProcessResult result = runProcess({KESTROW, "--size", "16", "huge.ttf", "out.fnt"}, options);
  EXPECT_EQ(result.status, EXIT_INPUT_OR_FONT_REFUSED);
  EXPECT_EQ(result.out, "cannot convert huge.ttf: it is larger than 536870912 bytes, the most kestrow reads of a "
                        "binary font\n");
  EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"huge.ttf"});
}

// A file of exactly the bound is read, into one buffer of its size (the memory limit leaves no
// room for a buffer grown by doubling), and handed on; one byte more is refused by its size.
TEST(KestrowFormats, ABinaryFileOfTheBoundIsReadAndOneByteMoreIsNot) {
  struct Case {
    long long size;
    long long memoryLimit;
    std::string out;
  };
  const long long bound = 536870912;
  const Case cases[] = {
#ifdef KESTROW_HAVE_FREETYPE
      {bound, bound + (64LL << 20), "cannot convert edge.ttf: FreeType cannot read it: unknown file format\n"},
#endif
      {bound + 1, 256LL << 20,
       "cannot convert edge.ttf: it is larger than 536870912 bytes, the most kestrow reads of a binary font\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ASSERT_EQ(shell("printf '\\000\\001\\000\\000' > '" + dir.file("edge.ttf") + "' && truncate -s " +
                    std::to_string(c.size) + " '" + dir.file("edge.ttf") + "'"),
              0);
    ProcessOptions options{dir.path()};
#ifndef KESTROW_SANITIZED
    options.memoryLimit = c.memoryLimit;
#endif
    const ProcessResult result = runProcess({KESTROW, "--size", "16", "edge.ttf", "out.fnt"}, options);
    EXPECT_EQ(result.status, EXIT_INPUT_OR_FONT_REFUSED) << c.size;
    EXPECT_EQ(result.out, c.out) << c.size;
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"edge.ttf"}) << c.size;
  }
}

#ifndef KESTROW_HAVE_FREETYPE
TEST(KestrowFormats, WithoutFreeTypeAPcfFontIsRefusedWithTheReason) {
  if (!haveProgram("bdftopcf")) GTEST_SKIP() << "needs Debian's xfonts-utils";
  TempDir dir;
  writeFileBytes(dir.file("f.bdf"), SMALL_BDF);
  ASSERT_EQ(shell("bdftopcf -o '" + dir.file("f.pcf") + "' '" + dir.file("f.bdf") + "'"), 0);
  const Converted result = convert({}, dir.file("f.pcf"), dir.file("out.fnt"));
  EXPECT_EQ(result.status, EXIT_INPUT_OR_FONT_REFUSED);
  EXPECT_EQ(result.out,
            "cannot convert F: reading PCF and outline fonts needs FreeType, which this kestrow was built without\n");
  EXPECT_EQ(result.file, "");
}
#endif

// A PCF made from the small BDF with bdftopcf converts as the BDF that pcf2bdf makes of it, with
// and without --place.
TEST(KestrowFormats, APcfMadeHereConvertsAsItsBdfForm) {
#ifndef KESTROW_HAVE_FREETYPE
  GTEST_SKIP() << "kestrow is built without FreeType";
#endif
  if (!haveProgram("bdftopcf") || !haveProgram("pcf2bdf")) GTEST_SKIP() << "needs Debian's xfonts-utils and pcf2bdf";
  TempDir dir;
  writeFileBytes(dir.file("f.bdf"), SMALL_BDF);
  ASSERT_EQ(shell("bdftopcf -o '" + dir.file("f.pcf") + "' '" + dir.file("f.bdf") + "'"), 0);
  ASSERT_EQ(shell("pcf2bdf -o '" + dir.file("back.bdf") + "' '" + dir.file("f.pcf") + "'"), 0);
  for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--place"}}) {
    const Converted viaBdf = convert(options, dir.file("back.bdf"), dir.file("a.fnt"));
    const Converted direct = convert(options, dir.file("f.pcf"), dir.file("b.fnt"));
    EXPECT_EQ(direct.status, EXIT_WRITTEN);
    EXPECT_EQ(direct.out, viaBdf.out);
    EXPECT_EQ(direct.file, viaBdf.file);
  }
}

// f.bdf in `dir` made a PCF by bdftopcf and converted with `options`: the same messages, status
// and file as its BDF form, as pcf2bdf gives it back; the PCF's conversion.
Converted convertedAsItsBdfForm(const TempDir& dir, const std::vector<std::string>& options) {
  EXPECT_EQ(shell("bdftopcf -o '" + dir.file("f.pcf") + "' '" + dir.file("f.bdf") + "'"), 0);
  EXPECT_EQ(shell("pcf2bdf -o '" + dir.file("back.bdf") + "' '" + dir.file("f.pcf") + "'"), 0);
  const Converted viaBdf = convert(options, dir.file("back.bdf"), dir.file("a.fnt"));
  const Converted direct = convert(options, dir.file("f.pcf"), dir.file("b.fnt"));
  EXPECT_EQ(direct.status, EXIT_WRITTEN);
  EXPECT_EQ(direct.out, viaBdf.out);
  EXPECT_EQ(direct.file, viaBdf.file);
  return direct;
}

// A PCF whose registry is only a field of its FONT name (ISO10646 here; bdftopcf adds no
// CHARSET_REGISTRY) is read by it, as its BDF form is: あ and い at 82A0 and 82A2.
TEST(KestrowFormats, APcfWhoseRegistryIsInItsNameOnlyConvertsAsItsBdfForm) {
#ifndef KESTROW_HAVE_FREETYPE
  GTEST_SKIP() << "kestrow is built without FreeType";
#endif
  if (!haveProgram("bdftopcf") || !haveProgram("pcf2bdf")) GTEST_SKIP() << "needs Debian's xfonts-utils and pcf2bdf";
  TempDir dir;
  writeFileBytes(dir.file("f.bdf"),
                 "STARTFONT 2.1\nFONT -Test-Name-Medium-R-Normal--8-80-75-75-C-80-ISO10646-1\nSIZE 8 75 75\n"
                 "FONTBOUNDINGBOX 8 2 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 2\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 2\n"
                 "STARTCHAR a\nENCODING 12354\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 8 2 0 0\nBITMAP\n3C\n42\nENDCHAR\n"
                 "STARTCHAR i\nENCODING 12356\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 8 2 0 0\nBITMAP\n18\n24\nENDCHAR\nENDFONT\n");
  const Converted direct = convertedAsItsBdfForm(dir, {});
  EXPECT_EQ(direct.out, "8x2\n82a0                \r82a2                \r\ntable:2\n");
}

// A Latin-1 PCF whose registry and encoding are properties of their own (ISO8859 and 1), not
// fields of its name: coded by code point, its single-byte file holds é at E9, as its BDF form's.
TEST(KestrowFormats, ALatin1PcfKeepsItsUpperHalfByCodePoint) {
#ifndef KESTROW_HAVE_FREETYPE
  GTEST_SKIP() << "kestrow is built without FreeType";
#endif
  if (!haveProgram("bdftopcf") || !haveProgram("pcf2bdf")) GTEST_SKIP() << "needs Debian's xfonts-utils and pcf2bdf";
  TempDir dir;
  writeFileBytes(dir.file("f.bdf"),
                 "STARTFONT 2.1\nFONT latin1\nSIZE 1 75 75\nFONTBOUNDINGBOX 8 1 0 0\nSTARTPROPERTIES 4\n"
                 "FONT_ASCENT 1\nFONT_DESCENT 0\nCHARSET_REGISTRY \"ISO8859\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\n"
                 "CHARS 2\nSTARTCHAR A\nENCODING 65\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 8 1 0 0\nBITMAP\n44\nENDCHAR\n"
                 "STARTCHAR eacute\nENCODING 233\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 8 1 0 0\nBITMAP\n66\nENDCHAR\nENDFONT\n");
  const Converted direct = convertedAsItsBdfForm(dir, {"--codes", "unicode"});
  ASSERT_EQ(direct.file.size(), 17u + 256u);
  EXPECT_EQ(direct.file[17 + 0xE9], '\x66');
}

// A PCF whose last glyph claims more rows than its bitmaps hold: its metrics give the cell, the
// glyphs before it are kept, and the refusal comes on a line of its own after their progress.
TEST(KestrowFormats, APcfWhoseBitmapsEndTooSoonIsRefusedAfterItsProgress) {
#ifndef KESTROW_HAVE_FREETYPE
  GTEST_SKIP() << "kestrow is built without FreeType";
#endif
  std::string pcf = readFileBytes(std::string(KESTROW_SOURCE_DIR) + "/tests/fuzz/corpus/tiny.pcf");
  const auto le32 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(pcf.at(at))) |
           static_cast<std::size_t>(static_cast<unsigned char>(pcf.at(at + 1))) << 8 |
           static_cast<std::size_t>(static_cast<unsigned char>(pcf.at(at + 2))) << 16 |
           static_cast<std::size_t>(static_cast<unsigned char>(pcf.at(at + 3))) << 24;
  };
  // The table of contents: type, format, size and offset of each table; type 4 holds the metrics,
  // here compressed: a big-endian count, then five bytes a glyph, each biased by 0x80.
  std::size_t metrics = 0;
  for (std::size_t i = 0; i < le32(4); ++i)
    if (le32(8 + 16 * i) == 4) metrics = le32(8 + 16 * i + 12);
  ASSERT_NE(metrics, 0u);
  ASSERT_EQ(le32(metrics) & 0x100, 0x100u);  // compressed
  const std::size_t count = static_cast<unsigned char>(pcf.at(metrics + 4)) << 8 | static_cast<unsigned char>(pcf.at(metrics + 5));
  pcf.at(metrics + 6 + 5 * (count - 1) + 4) = static_cast<char>(0x80 + 100);  // the last glyph's descent
  TempDir dir;
  writeFileBytes(dir.file("f.pcf"), pcf);
  writeFileBytes(dir.file("out.fnt"), "old");
  const Converted result = convert({}, dir.file("f.pcf"), dir.file("out.fnt"));
  EXPECT_EQ(result.status, EXIT_INPUT_OR_FONT_REFUSED);
  EXPECT_EQ(result.out.rfind("5x104\n", 0), 0u) << result.out;
  const std::string refusal = "\r\ncannot convert F: FreeType cannot read glyph ";
  EXPECT_NE(result.out.find(refusal), std::string::npos) << result.out;
  EXPECT_EQ(result.file, "old");
}

// Pixel (i, j) of a glyph with BBX w h xoff yoff goes to column xoff - fbx + i and row
// (fbh + fby) - (h + yoff) + j; the cell here is FONTBOUNDINGBOX 8 8 0 -2.
TEST(KestrowFormats, PlacePutsEachGlyphByItsBoxAndCountsTheClipped) {
  TempDir dir;
  writeFileBytes(dir.file("f.bdf"), SMALL_BDF);
  const Converted placed = convert({"--place"}, dir.file("f.bdf"), dir.file("out.fnt"));
  ASSERT_EQ(placed.status, EXIT_WRITTEN);
  // b: BBX 3 2 2 1: rows 8 - 2 - (2 + 1) = 3 and 4, columns 2..4.
  // c: BBX 4 3 6 4: rows 8 - 2 - (3 + 4) = -1..1, columns 6..9: only columns 6 and 7 of rows 0, 1.
  const std::string expected = std::string("FONTX2CONVERT.\x08\x08\x01\x01\x40\x81\x42\x81", 22) +
                               "\xFF\x81\x81\x81\x81\x81\x81\xFF" + std::string("\0\0\0\x38\x28\0\0\0", 8) +
                               std::string("\x02\x03\0\0\0\0\0\0", 8);
  EXPECT_EQ(placed.file, expected);
  EXPECT_EQ(placed.out, "8x8\n8140                \r8141                \r8142                \r"
                        "\nclipped 1 glyphs whose ink leaves the 8x8 cell, the first ENCODING 8483\n\ntable:1\n");
  // Without --place: rows from the top-left corner, and a box error line for each glyph not of the cell.
  const Converted plain = convert({}, dir.file("f.bdf"), dir.file("plain.fnt"));
  EXPECT_NE(plain.out.find("\nerror : 33089\n"), std::string::npos);
  EXPECT_EQ(placed.out.find("error :"), std::string::npos);
}

// A glyph box larger than any cell is placed as a small box holding the same pixels: exactly the
// pixels that land in the cell are kept, and a glyph is clipped only when ink leaves the cell.
// The boxes cost no memory of their size: a 60000x60000 box converts within a small limit.
TEST(KestrowFormats, PlaceKeepsTheCellsPixelsOfBoxesOfAnySize) {
  const auto font = [](const std::string& glyphs) {
    return "STARTFONT 2.1\nFONTBOUNDINGBOX 16 16 0 0\nCHARS 4\n" + glyphs + "ENDFONT\n";
  };
  const auto glyph = [](int encoding, const std::string& bbx, const std::vector<std::string>& rows) {
    std::string text = "STARTCHAR g\nENCODING " + std::to_string(encoding) + "\nBBX " + bbx + "\nBITMAP\n";
    for (const std::string& row : rows) text += row + "\n";
    return text + "ENDCHAR\n";
  };
  // Rows of a box `bytes` bytes wide: `first` then zeros.
  const auto wide = [](const std::string& first, std::size_t bytes) { return first + std::string(2 * bytes - first.size(), '0'); };
  const std::size_t WIDE = (1100 + 7) / 8;
  // Two 4x4 squares, at columns 2..5 of rows 1..4 and 10..13 of rows 8..11.
  std::vector<std::string> squaresBig(16, wide("", WIDE)), squaresSmall(16, "0000");
  for (int j = 1; j <= 4; ++j) squaresBig[j] = wide("3C", WIDE), squaresSmall[j] = "3C00";
  for (int j = 8; j <= 11; ++j) squaresBig[j] = wide("003C", WIDE), squaresSmall[j] = "003C";
  squaresBig[0].back() = 'F';  // the four bits past column 1099 are padding, not ink
  // 1100 rows, the top 16 in the cell: ink in rows 0 and 15 only.
  std::vector<std::string> tallBig(1100, "00"), tallSmall(16, "00");
  tallBig[0] = tallSmall[0] = "81";
  tallBig[15] = tallSmall[15] = "FF";
  // Ink at column 0 and at column 1050 (of 1100), or 16 (of 17): the second is out of the cell.
  std::vector<std::string> clippedBig{wide("80", WIDE)}, clippedSmall{"800080"};
  clippedBig[0][2 * (1050 / 8)] = '2';  // 0x20 in byte 131: column 131 * 8 + 2 = 1050
  const std::string big = font(glyph(8481, "1100 16 0 0", squaresBig) + glyph(8482, "8 1100 0 -1084", tallBig) +
                               glyph(8483, "60000 60000 0 -59984", {"C0", "C0"}) + glyph(8484, "1100 16 0 0", clippedBig));
  const std::string small = font(glyph(8481, "16 16 0 0", squaresSmall) + glyph(8482, "8 16 0 0", tallSmall) +
                                 glyph(8483, "16 16 0 0", {"C000", "C000"}) + glyph(8484, "17 16 0 0", clippedSmall));
  TempDir dir;
  writeFileBytes(dir.file("big.bdf"), big);
  writeFileBytes(dir.file("small.bdf"), small);
  const Converted expected = convert({"--place"}, dir.file("small.bdf"), dir.file("small.fnt"));
  ASSERT_EQ(expected.status, EXIT_WRITTEN) << expected.out;
  EXPECT_NE(expected.out.find("\nclipped 1 glyphs whose ink leaves the 16x16 cell, the first ENCODING 8484\n"),
            std::string::npos)
      << expected.out;
  ProcessOptions options{dir.path()};
#ifndef KESTROW_SANITIZED
  options.memoryLimit = 256LL << 20;  // a bitmap of the 60000x60000 box would take 450 MB
#endif
  const ProcessResult placed = runProcess({KESTROW, "--place", "big.bdf", "big.fnt"}, options);
  EXPECT_EQ(placed.status, EXIT_WRITTEN);
  EXPECT_EQ(replaced(placed.out, "big.bdf", "F"), expected.out);
  EXPECT_EQ(readFileBytes(dir.file("big.fnt")), expected.file);
}

// The tiny outline fonts made by tests/fuzz/make_seeds.sh: one font as TTF, as WOFF and as face 0
// of a collection whose face 1 is another font, also on its own.
TEST(KestrowFormats, WoffAndCollectionFacesConvertAsTheirTrueTypeFonts) {
#ifndef KESTROW_HAVE_FREETYPE
  GTEST_SKIP() << "kestrow is built without FreeType";
#endif
  const std::string seeds = std::string(KESTROW_SOURCE_DIR) + "/tests/fuzz/corpus/";
  TempDir dir;
  const auto file = [&](const std::vector<std::string>& options, const std::string& font) {
    std::vector<std::string> all{"--size", "8"};
    all.insert(all.end(), options.begin(), options.end());
    const Converted result = convert(all, seeds + font, dir.file("out.fnt"));
    EXPECT_EQ(result.status, EXIT_WRITTEN) << font << ": " << result.out;
    return result.file;
  };
  const std::string face0 = file({}, "tiny.ttf");
  const std::string face1 = file({}, "tiny_face1.ttf");
  ASSERT_NE(face0, face1);
  EXPECT_EQ(file({}, "tiny.woff"), face0);
  EXPECT_EQ(file({}, "tiny.ttc"), face0);
  EXPECT_EQ(file({"--face", "1"}, "tiny.ttc"), face1);
  const ProcessResult beyond = runProcess({KESTROW, "--size", "8", "--face", "2", seeds + "tiny.ttc", dir.file("out.fnt")});
  EXPECT_EQ(beyond.status, EXIT_INPUT_OR_FONT_REFUSED);
  EXPECT_EQ(beyond.out, "cannot convert " + seeds + "tiny.ttc: it has 2 faces, numbered from 0: there is no face 2\n");
}

// The low end of each range is a value like any other: face 0 drawn 1 pixel high and wide, on
// baseline 0.
TEST(KestrowFormats, TheLowEndOfEachRangeIsAccepted) {
#ifndef KESTROW_HAVE_FREETYPE
  GTEST_SKIP() << "kestrow is built without FreeType";
#endif
  const std::string font = std::string(KESTROW_SOURCE_DIR) + "/tests/fuzz/corpus/tiny.ttf";
  TempDir dir;
  const char* argv[] = {"kestrow", "--size", "1", "--width", "1", "--baseline", "0", "--face", "0", font.c_str(), "out.fnt"};
  const CommandLine line = parseCommandLine(static_cast<int>(std::size(argv)), argv);
  ASSERT_EQ(line.action, CommandLine::Action::Convert) << line.problem;
  ConversionEvents quiet;
  const ConversionReport report = runConversion(line.settings, font, dir.file("out.fnt"), quiet);
  EXPECT_EQ(report.status, EXIT_WRITTEN) << (report.problem ? report.problem->message : "");
  EXPECT_EQ(report.baseline, 0);
  EXPECT_EQ(readFileBytes(dir.file("out.fnt")).substr(14, 2), "\x01\x01");
}

// A font in memory (the fuzz target's way in) goes the way a descriptor's does: the same format
// detection, option checks and sources give the same outcome, messages and glyphs.
TEST(KestrowFormats, AFontInMemoryReadsAsFromADescriptor) {
  const std::string seeds = std::string(KESTROW_SOURCE_DIR) + "/tests/fuzz/corpus/";
  TempDir dir;
  writeFileBytes(dir.file("f.bdf"), SMALL_BDF);
  const std::string tinyGzip = readFileBytes(seeds + "tiny.pcf.gz");
  writeFileBytes(dir.file("cut.gz"), tinyGzip.substr(0, tinyGzip.size() / 2));
  const std::vector<std::vector<std::string>> cases = {
      {dir.file("f.bdf")},
      {"--place", dir.file("f.bdf")},
      {"--size", "16", dir.file("f.bdf")},
      {"--codes", "unicode", seeds + "tiny.bdf.gz"},
      {seeds + "tiny.pcf.gz"},
      {"--size", "8", seeds + "tiny.pcf"},
      {dir.file("cut.gz")},
      {"--size", "8", seeds + "tiny.ttf"},
      {seeds + "tiny.ttf"},
      {"--size", "8", "--single-byte", seeds + "tiny.ttf.gz"},
      {"--place", seeds + "tiny.ttf.gz"},
  };
  for (std::vector<std::string> args : cases) {
    const std::string label = args.back();
    args.insert(args.begin(), "kestrow");
    args.push_back(dir.file("out.fnt"));
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    const CommandLine line = parseCommandLine(static_cast<int>(argv.size()), argv.data());
    ASSERT_EQ(line.action, CommandLine::Action::Convert) << label;
    StringSink fromDescriptor, fromMemory;
    PrintedEvents descriptorEvents(fromDescriptor), memoryEvents(fromMemory);
    const int fd = ::open(line.inputPath.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0) << label;
    const InputOutcome read = readInputFont(fd, line.inputPath, line.settings, nullptr, descriptorEvents);
    ::close(fd);
    const std::string bytes = readFileBytes(line.inputPath);
    const InputOutcome held =
        readInputFont(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), line.inputPath,
                      line.settings, nullptr, memoryEvents);
    EXPECT_EQ(held.kind, read.kind) << label;
    EXPECT_EQ(held.message, read.message) << label;
    EXPECT_EQ(fromMemory.text(), fromDescriptor.text()) << label;
    ASSERT_EQ(held.font.glyphs.size(), read.font.glyphs.size()) << label;
    for (std::size_t i = 0; i < held.font.glyphs.size(); ++i) {
      EXPECT_EQ(held.font.glyphs.code(i), read.font.glyphs.code(i)) << label;
      EXPECT_EQ(bytesOf(held.font.glyphs.bitmap(i)), bytesOf(read.font.glyphs.bitmap(i))) << label;
    }
  }
}

}  // namespace
