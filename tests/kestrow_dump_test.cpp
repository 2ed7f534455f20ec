// kestrow-dump as a process: checks, drawings, the PNG sheet, man pages and installation.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "font_oracle.h"
#include "test_support.h"

namespace {

const std::string KESTROW = KESTROW_PATH;
const std::string DUMP = KESTROW_DUMP_PATH;
const std::string SAMPLE = std::string(KESTROW_SOURCE_DIR) + "/examples/sample.bdf";

// The BDF glyph drawn from its hex rows, as the viewer should draw it.
std::string expectedDrawing(const BdfGlyphText& glyph, int width, int height) {
  const std::string bytes = cellBytes(glyph, width, height);
  const std::size_t rowSize = static_cast<std::size_t>(width + 7) / 8;
  std::string text;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto byte = static_cast<unsigned char>(bytes[static_cast<std::size_t>(y) * rowSize + static_cast<std::size_t>(x) / 8]);
      text += (byte >> (7 - x % 8)) & 1 ? '#' : '.';
    }
    text += '\n';
  }
  return text;
}

std::string hexCode(int code) {
  char text[8];
  std::snprintf(text, sizeof text, "%x", code);
  return text;
}

// Converts a BDF font, then asks the viewer to draw every glyph and compares each drawing with
// the BDF rows.
void expectEveryGlyphDrawnAsInTheBdf(const std::string& bdfPath) {
  TempDir dir;
  ASSERT_EQ(runProcess({KESTROW, bdfPath, dir.file("font.fnt")}).status, 0);
  const BdfFontText bdf = parseBdfText(readFileBytes(bdfPath));
  std::vector<std::string> args{DUMP, dir.file("font.fnt")};
  std::string expected;
  for (const BdfGlyphText& glyph : bdf.glyphs) {
    const std::string code = hexCode(shiftJisFromIconv(static_cast<int>(glyph.encoding)));
    args.push_back(code);
    expected += "\n" + code + ":\n" + expectedDrawing(glyph, bdf.width, bdf.height);
  }
  const ProcessResult result = runProcess(args);
  EXPECT_EQ(result.status, 0);
  const std::size_t drawings = result.out.find("\n\n");
  ASSERT_NE(drawings, std::string::npos);
  EXPECT_TRUE(result.out.substr(drawings + 1) == expected) << bdfPath;
}

TEST(KestrowDump, DescribesTheConvertedSample) {
  TempDir dir;
  ASSERT_EQ(runProcess({KESTROW, SAMPLE, dir.file("sample.fnt")}).status, 0);
  const ProcessResult result = runProcess({DUMP, "sample.fnt"}, {dir.path()});
  EXPECT_EQ(result.status, 0);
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
  const std::string font = "/usr/share/fonts/X11/misc/shnmk16.pcf.gz";
  if (std::system("command -v pcf2bdf >/dev/null 2>&1") != 0 || access(font.c_str(), R_OK) != 0)
    GTEST_SKIP() << "needs Debian's pcf2bdf and xfonts-shinonome";
  TempDir dir;
  ASSERT_EQ(std::system(("pcf2bdf -o '" + dir.file("font.bdf") + "' '" + font + "'").c_str()), 0);
  expectEveryGlyphDrawnAsInTheBdf(dir.file("font.bdf"));
}

TEST(KestrowDump, NamesEachCorruption) {
  TempDir dir;
  ASSERT_EQ(runProcess({KESTROW, SAMPLE, dir.file("good.fnt")}).status, 0);
  const std::string good = readFileBytes(dir.file("good.fnt"));
  ASSERT_EQ(good.size(), 18u + 36u + 11u * 32u);
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  };
  std::string wrongMagic = good, moreBlocks = good, fewerBlocks = good, backwards = good;
  wrongMagic[5] = '3';
  moreBlocks[17] = 10;
  fewerBlocks[17] = 8;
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
  for (const Case& c : cases) {
    writeFileBytes(dir.file("bad.fnt"), c.bytes);
    const ProcessResult result = runProcess({DUMP, "bad.fnt"}, {dir.path()});
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_EQ(result.out, "bad.fnt: " + c.message + "\n") << c.name;
  }
}

TEST(KestrowDump, ReadsSingleByteFonts) {
  // Code kind 0: the 17-byte header, then 256 glyphs of 8x2 for codes 00 to ff.
  std::string font = "FONTX2SINGLE..";
  font += std::string("\x08\x02\x00", 3);
  for (int code = 0; code < 256; ++code) font += std::string{static_cast<char>(code), '\x81'};
  TempDir dir;
  writeFileBytes(dir.file("ank.fnt"), font);
  const ProcessResult result = runProcess({DUMP, "ank.fnt", "41"}, {dir.path()});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "file: ank.fnt\nmagic: FONTX2\nfont name: SINGLE..\ncell: 8x2 pixels, 1 bytes a row\n"
            "code kind: 0 (single-byte, codes 00 to ff)\nglyphs: 256 of 2 bytes\n"
            "\n41:\n.#.....#\n#......#\n");
  writeFileBytes(dir.file("short.fnt"), font.substr(0, font.size() - 2));
  EXPECT_EQ(runProcess({DUMP, "short.fnt"}, {dir.path()}).out,
            "short.fnt: file size: 527 bytes, but the header calls for 529 (256 glyphs of 2 bytes)\n");
}

TEST(KestrowDump, AbsentCodesAndWrongArguments) {
  TempDir dir;
  ASSERT_EQ(runProcess({KESTROW, SAMPLE, dir.file("s.fnt")}).status, 0);
  const ProcessResult absent = runProcess({DUMP, "s.fnt", "8140"}, {dir.path()});
  EXPECT_EQ(absent.status, 1);
  EXPECT_EQ(absent.out.substr(absent.out.rfind("\n\n")), "\n\n8140: not in the font\n");

  const ProcessResult help = runProcess({DUMP, "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: kestrow-dump FILE [CODE...]\n", 0), 0u);
  for (const auto& args : {std::vector<std::string>{DUMP}, std::vector<std::string>{DUMP, "s.fnt", "xyz"},
                           std::vector<std::string>{DUMP, "--png", "s.fnt"},
                           std::vector<std::string>{DUMP, "--frobnicate", "s.fnt"}}) {
    const ProcessResult wrong = runProcess(args, {dir.path()});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.out, help.out);
  }
  EXPECT_EQ(runProcess({DUMP, "missing.fnt"}, {dir.path()}).out,
            "cannot open missing.fnt: No such file or directory\n");
}

TEST(KestrowDump, ContactSheetShowsEveryGlyphInCodeOrder) {
  TempDir dir;
  ASSERT_EQ(runProcess({KESTROW, SAMPLE, dir.file("s.fnt")}).status, 0);
  const ProcessResult result = runProcess({DUMP, "--png", "sheet.png", "s.fnt"}, {dir.path()});
  ASSERT_EQ(result.status, 0) << result.out;

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, dir.file("sheet.png").c_str()), 0);
  image.format = PNG_FORMAT_GRAY;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0);
  // Eleven 16x16 glyphs in one row, a pixel apart.
  EXPECT_EQ(image.width, 11u * 17u - 1u);
  EXPECT_EQ(image.height, 16u);

  // The sample's glyphs are in code order already: glyph i stands at x = 17 i.
  const BdfFontText bdf = parseBdfText(readFileBytes(SAMPLE));
  for (std::size_t i = 0; i < bdf.glyphs.size(); ++i) {
    const std::string drawing = expectedDrawing(bdf.glyphs[i], 16, 16);
    std::string fromPng;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) fromPng += pixels[static_cast<std::size_t>(y) * image.width + 17 * i + static_cast<std::size_t>(x)] == 0 ? '#' : '.';
      fromPng += '\n';
    }
    EXPECT_EQ(fromPng, drawing) << "glyph " << i;
    if (i + 1 < bdf.glyphs.size()) {
      for (int y = 0; y < 16; ++y) EXPECT_EQ(pixels[static_cast<std::size_t>(y) * image.width + 17 * i + 16], 255) << "gap after glyph " << i;
    }
  }
}

TEST(KestrowDump, ManPagesRenderWithoutWarnings) {
  if (std::system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs groff";
  for (const char* page : {"kestrow.1", "kestrow-dump.1"}) {
    const std::string path = std::string(KESTROW_SOURCE_DIR) + "/man/" + page;
    const ProcessResult result = runProcess({"/bin/sh", "-c", "groff -man -ww -z '" + path + "'"});
    EXPECT_EQ(result.status, 0) << page;
    EXPECT_EQ(result.err, "") << page;
  }
}

TEST(KestrowDump, InstallPutsProgramsAndPagesUnderThePrefix) {
  TempDir prefix;
  const ProcessResult result = runProcess(
      {KESTROW_CMAKE_COMMAND, "--install", KESTROW_BINARY_DIR, "--prefix", prefix.path()});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  for (const char* file : {"bin/kestrow", "bin/kestrow-dump", "share/man/man1/kestrow.1",
                           "share/man/man1/kestrow-dump.1"})
    EXPECT_TRUE(std::filesystem::exists(prefix.file(file))) << file;
  EXPECT_EQ(runProcess({prefix.file("bin/kestrow")}).out, "kestrow <in> <out>\n");
}

}  // namespace

namespace {

// A file far larger than its header says, a pipe that never ends, and an output that cannot be
// written: each ends with a message and status 1, without reading more than the header promises.
TEST(KestrowDump, HugeEndlessAndUnwritableEndInAMessage) {
  TempDir dir;
  ASSERT_EQ(runProcess({KESTROW, SAMPLE, dir.file("s.fnt")}).status, 0);
  const std::string good = readFileBytes(dir.file("s.fnt"));
  writeFileBytes(dir.file("huge.fnt"), good);
  ASSERT_EQ(truncate(dir.file("huge.fnt").c_str(), 8LL << 30), 0);  // 8 GiB, all but the start a hole

  const ProcessResult huge = runProcess({DUMP, "huge.fnt"}, {dir.path()});
  EXPECT_EQ(huge.status, 1);
  EXPECT_EQ(huge.out, "huge.fnt: file size: 8589934592 bytes, but the header and block table call for 406 "
                      "(11 glyphs of 32 bytes)\n");

  const ProcessResult endless =
      runProcess({"/bin/sh", "-c", "cat s.fnt /dev/zero | '" + DUMP + "' /dev/stdin"}, {dir.path()});
  EXPECT_EQ(endless.status, 1);
  EXPECT_EQ(endless.out, "/dev/stdin: file size: more than 406 bytes, but the header and block table call for "
                         "406 (11 glyphs of 32 bytes)\n");

  const ProcessResult piped = runProcess({"/bin/sh", "-c", "cat s.fnt | '" + DUMP + "' /dev/stdin 82a0"}, {dir.path()});
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, runProcess({DUMP, "s.fnt", "82a0"}, {dir.path()}).out.replace(6, 5, "/dev/stdin"));

  const ProcessResult full = runProcess({"/bin/sh", "-c", "'" + DUMP + "' s.fnt > /dev/full"}, {dir.path()});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "kestrow-dump: cannot write standard output: No space left on device\n");
}

// A pair is a single-byte and a double-byte file of one height; anything else is said plainly.
TEST(KestrowDump, PairNeedsBothKindsAndOneHeight) {
  TempDir dir;
  ASSERT_EQ(runProcess({KESTROW, SAMPLE, dir.file("full.fnt")}).status, 0);
  const auto singleByte = [&](const std::string& name, int height) {
    std::string font = "STARTFONT 2.1\nFONTBOUNDINGBOX 8 " + std::to_string(height) +
                       " 0 0\nCHARSET_REGISTRY \"JISX0201.1976\"\nENDFONT\n";
    writeFileBytes(dir.file(name + ".bdf"), font);
    ASSERT_EQ(runProcess({KESTROW, name + ".bdf", name + ".fnt"}, {dir.path()}).status, 0);
  };
  singleByte("half", 16);
  singleByte("low", 14);
  struct Case {
    std::string half, full;
    int status;
    std::string end;
  };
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
    ASSERT_GE(result.out.size(), c.end.size());
    EXPECT_EQ(result.out.substr(result.out.size() - c.end.size()), c.end);
  }
  EXPECT_EQ(runProcess({DUMP, "--pair", "half.fnt"}, {dir.path()}).status, 2);
  EXPECT_EQ(runProcess({DUMP, "--pair", "half.fnt", "full.fnt"}, {dir.path()}).out,
            "half-width: half.fnt: code kind 0 (single-byte), 8x16 pixels, 256 glyphs\n"
            "full-width: full.fnt: code kind 1 (double-byte), 16x16 pixels, 11 glyphs\n"
            "a pair: single-byte and double-byte, both 16 pixels high\n");
}

}  // namespace
