// kestrow-dump as a process at the edges: pipes, a font with no glyphs, the bounds on memory, and
// outputs that cannot be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "dump/dump_run.h"
#include "fontx_files.h"
#include "test_support.h"

namespace {

const std::string DUMP = KESTROW_DUMP_PATH;

// From a pipe the viewer reads one byte past what the header promises, so that a longer input
// is refused: a file longer than the first read (the header and a full block table) plus a byte.
TEST(KestrowDumpEdges, PipeHoldingOneByteMoreThanTheHeaderPromisesIsRefused) {
  TempDir dir;
  const std::string font = doubleByteFont(16, 16, {{0x8140, 0x817f}});  // 18 + 4 + 64 x 32 bytes
  ASSERT_EQ(font.size(), 2070u);
  writeFileBytes(dir.file("f.fnt"), font);
  const ProcessResult exact = runProcess({"/bin/sh", "-c", "cat f.fnt | '" + DUMP + "' /dev/stdin"}, {dir.path()});
  EXPECT_EQ(exact.status, DUMP_OK) << exact.out;
  const ProcessResult more =
      runProcess({"/bin/sh", "-c", "{ cat f.fnt; printf x; } | '" + DUMP + "' /dev/stdin"}, {dir.path()});
  EXPECT_EQ(more.status, DUMP_CHECK_FAILED);
  EXPECT_EQ(more.out, "/dev/stdin: file size: more than 2070 bytes, but the header and block table call for 2070 "
                      "(64 glyphs of 32 bytes)\n");
}

// A header that promises more than the viewer reads is refused at once, with both numbers,
// however much follows: 255 blocks of 0000..ffff at 255x255 call for 136 GB.
TEST(KestrowDumpEdges, AHeaderThatPromisesTooMuchIsRefused) {
  TempDir dir;
  writeFileBytes(dir.file("huge.hdr"), doubleByteHeader(255, 255, std::vector<std::pair<int, int>>(255, {0, 0xFFFF})));
  ProcessOptions options{dir.path()};
#ifndef KESTROW_SANITIZED
  options.memoryLimit = 512LL << 20;  // before the bound, reading the pipe ran out of memory
#endif
  const ProcessResult result =
      runProcess({"/bin/sh", "-c", "cat huge.hdr /dev/zero | '" + DUMP + "' /dev/stdin"}, options);
  EXPECT_EQ(result.status, DUMP_CHECK_FAILED);
  EXPECT_EQ(result.out, "/dev/stdin: file size: the header and block table call for 136367309838 bytes (16711680 "
                        "glyphs of 8160 bytes), more than the 268435456 bytes kestrow-dump reads\n");
  // The same header on a sparse file of the size it promises: refused alike, before a glyph is
  // read, not read whole into memory.
  const int fd = ::open(dir.file("sparse.fnt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const std::string header = readFileBytes(dir.file("huge.hdr"));
  ASSERT_EQ(::write(fd, header.data(), header.size()), static_cast<ssize_t>(header.size()));
  ASSERT_EQ(::ftruncate(fd, 136367309838), 0);
  ::close(fd);
  const ProcessResult sparse = runProcess({DUMP, "sparse.fnt"}, options);
  EXPECT_EQ(sparse.status, DUMP_CHECK_FAILED);
  EXPECT_EQ(sparse.out, "sparse.fnt: file size: the header and block table call for 136367309838 bytes (16711680 "
                        "glyphs of 8160 bytes), more than the 268435456 bytes kestrow-dump reads\n");
}

// A text whose picture would pass 100 million pixels is refused before it is drawn, with its
// size: 1538 characters without a glyph, each an empty box of a 255x255 cell.
TEST(KestrowDumpEdges, TextAboveAHundredMillionPixelsIsRefused) {
  TempDir dir;
  writeFileBytes(dir.file("big.fnt"), doubleByteFont(255, 255, {{0x8140, 0x8140}}));
  for (const char* png : {"", "big.png"}) {
    std::vector<std::string> args{DUMP, "--text", std::string(1538, 'A')};
    if (*png != '\0') args.insert(args.end(), {"--png", png});
    args.push_back("big.fnt");
    const ProcessResult result = runProcess(args, {dir.path()});
    EXPECT_EQ(result.status, DUMP_CHECK_FAILED);
    EXPECT_EQ(result.out, "cannot draw the text: the picture would be 392190x255 pixels, 100008450 in all, more "
                          "than the 100000000 that kestrow-dump draws\n") << png;
  }
  EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"big.fnt"});
}

// Past a file-size limit a write fails with a message and status 1, for a PNG and for standard
// output sent to a file, instead of SIGXFSZ killing the viewer part way.
TEST(KestrowDumpEdges, FileSizeLimitIsAFailedWrite) {
  TempDir dir;
  writeFileBytes(dir.file("f.fnt"), doubleByteFont(16, 16, {{0x8140, 0x817f}}));
  ProcessOptions limited{dir.path()};
  limited.fileSizeLimit = 64;  // the sheet is 161 bytes, the header 13 KB
  writeFileBytes(dir.file("sheet.png"), "an earlier picture");
  const ProcessResult png = runProcess({DUMP, "--png", "sheet.png", "f.fnt"}, limited);
  ASSERT_EQ(png.status, DUMP_CHECK_FAILED);
  EXPECT_EQ(png.out.substr(png.out.find("glyphs: ")), "glyphs: 64 of 32 bytes\ncannot write sheet.png: File too large\n");
  // Nothing half-written: the earlier file is as it was, and no temporary file is left.
  EXPECT_EQ(readFileBytes(dir.file("sheet.png")), "an earlier picture");
  EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"f.fnt", "sheet.png"}));
  const ProcessResult header = runProcess({"/bin/sh", "-c", "'" + DUMP + "' --c-array font f.fnt > font.h"}, limited);
  EXPECT_EQ(header.status, DUMP_CHECK_FAILED);
  EXPECT_EQ(header.err, "kestrow-dump: cannot write standard output: File too large\n");
}

// A PNG is written whole or not at all: a picture libpng cannot hold is refused before the file
// is touched, and a --png that names the font being drawn is refused before anything is read.
TEST(KestrowDumpEdges, APngThatCannotBeWrittenLeavesTheEarlierFile) {
  TempDir dir;
  const std::string font = doubleByteFont(255, 1, {{0x82A0, 0x82A0}});
  writeFileBytes(dir.file("f.fnt"), font);
  writeFileBytes(dir.file("x.png"), "an earlier picture");
  std::string wide;
  for (int i = 0; i < 3922; ++i) wide += "\xE3\x81\x82";  // あ, 255 pixels each: 1,000,110 wide
  const ProcessResult tooWide = runProcess({DUMP, "--text", wide, "--png", "x.png", "f.fnt"}, {dir.path()});
  EXPECT_EQ(tooWide.status, DUMP_CHECK_FAILED);
  EXPECT_EQ(tooWide.out, "cannot write x.png: the picture is 1000110x1 pixels, and a PNG written here holds 1 to "
                         "1000000 x 1000000\n");
  EXPECT_EQ(readFileBytes(dir.file("x.png")), "an earlier picture");

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{DUMP, "--png", "f.fnt", "f.fnt"}, {DUMP, "--text", "\xE3\x81\x82", "--png", "./f.fnt", "f.fnt"}}) {
    const ProcessResult overFont = runProcess(args, {dir.path()});
    EXPECT_EQ(overFont.status, DUMP_USAGE);
    EXPECT_EQ(overFont.out.substr(0, overFont.out.find('\n') + 1),
              "kestrow-dump: --png " + args[args.size() - 2] + ": that is the font being drawn\n");
    EXPECT_EQ(readFileBytes(dir.file("f.fnt")), font);
  }
  EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"f.fnt", "x.png"}));
}

// When standard output carries the data (a C header, a PNG sent there), every message goes to
// standard error, so that no words land in the header or the picture.
TEST(KestrowDumpEdges, MessagesStayOutOfDataOnStandardOutput) {
  TempDir dir;
  writeFileBytes(dir.file("f.fnt"), doubleByteFont(16, 16, {{0x82A0, 0x82A0}}));
  struct Case {
    std::string command;
    int status;
    std::string firstErrorLine;
  };
  const Case cases[] = {
      {"--c-array static f.fnt > out", 2, "kestrow-dump: --c-array static: "},
      {"--c-array font missing.fnt > out", 1, "cannot open missing.fnt: No such file or directory\n"},
      {"--c-array font > out", 2, "usage: kestrow-dump FILE [CODE...]\n"},
      {"--png /dev/stdout f.fnt > out", 0, "file: f.fnt\n"},
      // The PNG's path is the file standard output writes to, under its own name.
      {"--png out f.fnt > out", 0, "file: f.fnt\n"},
  };
  ASSERT_EQ(runProcess({DUMP, "--png", "sheet.png", "f.fnt"}, {dir.path()}).status, DUMP_OK);
  const std::string sheet = readFileBytes(dir.file("sheet.png"));
  for (const Case& c : cases) {
    const ProcessResult result = runProcess({"/bin/sh", "-c", "'" + DUMP + "' " + c.command}, {dir.path()});
    EXPECT_EQ(result.status, c.status) << c.command;
    EXPECT_EQ(result.err.substr(0, c.firstErrorLine.size()), c.firstErrorLine) << c.command;
    const std::string out = readFileBytes(dir.file("out"));
    EXPECT_EQ(out, c.status == 0 ? sheet : "") << c.command;  // the picture alone, or nothing
  }
}

// Standard output that cannot be written, full or closed, is a failure with its reason, whatever
// was asked: the help included.
TEST(KestrowDumpEdges, UnwritableStandardOutputFails) {
  TempDir dir;
  writeFileBytes(dir.file("f.fnt"), doubleByteFont(16, 16, {}));
  const std::pair<std::string, std::string> cases[] = {
      {"--help > /dev/full", "No space left on device"},
      {"--help >&-", "Bad file descriptor"},
      {"f.fnt >&-", "Bad file descriptor"},
  };
  for (const auto& [arguments, reason] : cases) {
    const ProcessResult result = runProcess({"/bin/sh", "-c", "'" + DUMP + "' " + arguments}, {dir.path()});
    EXPECT_EQ(result.status, DUMP_CHECK_FAILED) << arguments;
    EXPECT_EQ(result.err, "kestrow-dump: cannot write standard output: " + reason + "\n") << arguments;
  }
}

// A double-byte font with no glyphs is its 18-byte header and nothing more.
TEST(KestrowDumpEdges, FontWithNoGlyphsIsItsHeader) {
  TempDir dir;
  writeFileBytes(dir.file("empty.fnt"), doubleByteFont(16, 16, {}));
  const ProcessResult result = runProcess({DUMP, "empty.fnt"}, {dir.path()});
  EXPECT_EQ(result.status, DUMP_OK);
  EXPECT_EQ(result.out,
            "file: empty.fnt\nmagic: FONTX2\nfont name: TESTFONT\ncell: 16x16 pixels, 2 bytes a row\n"
            "code kind: 1 (double-byte, with a block table)\nblocks: 0\nglyphs: 0 of 32 bytes\n");
}

}  // namespace
