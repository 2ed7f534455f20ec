// The notes kestrow-dump adds to its check of a file: what a device or a display library may trip
// on, though the file is sound.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "job/exit_status.h"
#include "dump/dump_run.h"
#include "fontx_files.h"
#include "test_support.h"

namespace {

const std::string KESTROW = KESTROW_PATH;
const std::string DUMP = KESTROW_DUMP_PATH;
const std::string SAMPLE = std::string(KESTROW_SOURCE_DIR) + "/examples/sample.bdf";

// A 255x255 single-byte file (2 MB) with ink past the width gets a note for each; the sample,
// none.
TEST(DeviceNotes, ALargeCellALargeFileAndInkPastTheWidth) {
  TempDir dir;
  std::string font = "STARTFONT 2.1\nFONTBOUNDINGBOX 255 255 0 0\nCHARSET_REGISTRY \"ISO8859\"\n"
                     "ENCODING 65\nBBX 255 255 0 0\nBITMAP\n" + std::string(64, 'f') + "\nENDCHAR\nENDFONT\n";
  writeFileBytes(dir.file("big.bdf"), font);
  ASSERT_EQ(runProcess({KESTROW, "big.bdf", "big.fnt"}, {dir.path()}).status, EXIT_WRITTEN);
  const ProcessResult result = runProcess({DUMP, "big.fnt"}, {dir.path()});
  EXPECT_EQ(result.status, DUMP_OK);
  EXPECT_EQ(result.out.substr(result.out.find("note:")),
            "note: the cell is 255x255, above 32x32, where most display libraries stop\n"
            "note: the file is 2088977 bytes, above 1 MiB: large for an ESP32's SPIFFS\n"
            "note: 1 glyphs have bits set past the cell's width, in the padding of their rows\n");
  ASSERT_EQ(runProcess({KESTROW, SAMPLE, dir.file("sample.fnt")}).status, EXIT_WRITTEN);
  EXPECT_EQ(runProcess({DUMP, "sample.fnt"}, {dir.path()}).out.find("note:"), std::string::npos);
}

// Blocks that share a code, or stand out of code order, get a note each: the first overlap
// with a code both hold, the first block below the one before it. Blocks that share only one
// code, at either end of the earlier block, overlap; blocks that meet without sharing do not.
TEST(DeviceNotes, OverlappingAndUnsortedBlocks) {
  TempDir dir;
  struct Case {
    std::vector<std::pair<int, int>> blocks;
    std::string notes;
  };
  const Case cases[] = {
      {{{0x8140, 0x8142}, {0x8240, 0x8241}, {0x8141, 0x8141}},
       "note: block 1 (8140-8142) and block 3 (8141-8141) both hold 8141: a device takes the glyph from the first "
       "block that holds a code, so the later block's glyph is never shown\n"
       "note: block 3 (8141-8141) starts below block 2 (8240-8241): the blocks are out of code order, and a "
       "library that searches them by halves misses codes\n"},
      {{{0x0000, 0x0003}, {0x0000, 0x0003}, {0x0000, 0x0003}},
       "note: block 1 (0000-0003) and block 2 (0000-0003) both hold 0000: a device takes the glyph from the first "
       "block that holds a code, so the later block's glyph is never shown\n"},
      {{{0x8240, 0x8241}, {0x8140, 0x8141}},
       "note: block 2 (8140-8141) starts below block 1 (8240-8241): the blocks are out of code order, and a "
       "library that searches them by halves misses codes\n"},
      {{{0x8140, 0x8142}, {0x8142, 0x8150}},
       "note: block 1 (8140-8142) and block 2 (8142-8150) both hold 8142: a device takes the glyph from the first "
       "block that holds a code, so the later block's glyph is never shown\n"},
      {{{0x8140, 0x8150}, {0x8130, 0x8140}},
       "note: block 1 (8140-8150) and block 2 (8130-8140) both hold 8140: a device takes the glyph from the first "
       "block that holds a code, so the later block's glyph is never shown\n"
       "note: block 2 (8130-8140) starts below block 1 (8140-8150): the blocks are out of code order, and a "
       "library that searches them by halves misses codes\n"},
      {{{0x8140, 0x8150}, {0x8130, 0x813F}},
       "note: block 2 (8130-813f) starts below block 1 (8140-8150): the blocks are out of code order, and a "
       "library that searches them by halves misses codes\n"},
      {{{0x8140, 0x8141}, {0x8142, 0x8142}, {0x8240, 0x8240}}, ""},
  };
  for (const Case& c : cases) {
    writeFileBytes(dir.file("f.fnt"), doubleByteFont(16, 16, c.blocks));
    const ProcessResult result = runProcess({DUMP, "f.fnt"}, {dir.path()});
    EXPECT_EQ(result.status, DUMP_OK);
    const std::size_t note = result.out.find("note:");
    EXPECT_EQ(note == std::string::npos ? "" : result.out.substr(note), c.notes);
  }
}

// The padding is the end of each row, its last byte's low bits: a 12-pixel row's second byte
// from bit 3 down. Ink in the first byte is never padding.
TEST(DeviceNotes, PaddingIsTheLastByteOfEachRow) {
  TempDir dir;
  const struct {
    std::string rows;  // two rows of two bytes
    bool note;
  } cases[] = {
      {std::string("\xff\xf0\xff\xf0", 4), false},  // every pixel of the 12, nothing past them
      {std::string("\x0f\x00\x0f\x00", 4), false},  // ink where the padding bits of a last byte would be
      {std::string("\xff\xf0\x00\x08", 4), true},   // the second row's 13th pixel
  };
  for (const auto& c : cases) {
    writeFileBytes(dir.file("f.fnt"), doubleByteHeader(12, 2, {{0x8140, 0x8140}}) + c.rows);
    const ProcessResult result = runProcess({DUMP, "f.fnt"}, {dir.path()});
    EXPECT_EQ(result.status, DUMP_OK);
    EXPECT_EQ(result.out.find("note: 1 glyphs have bits set past the cell's width") != std::string::npos, c.note)
        << result.out;
  }
}

// The cell note is for cells above 32x32 in either direction, not at 32.
TEST(DeviceNotes, CellNoteOnlyAbove32) {
  TempDir dir;
  const std::pair<int, int> cells[] = {{32, 32}, {33, 32}, {32, 33}, {16, 16}};
  for (const auto& [width, height] : cells) {
    writeFileBytes(dir.file("f.fnt"), doubleByteFont(width, height, {}));
    const ProcessResult result = runProcess({DUMP, "f.fnt"}, {dir.path()});
    const std::string cell = std::to_string(width) + "x" + std::to_string(height);
    const bool above = width > 32 || height > 32;
    const std::size_t note = result.out.find("note:");
    EXPECT_EQ(note == std::string::npos ? "" : result.out.substr(note),
              above ? "note: the cell is " + cell + ", above 32x32, where most display libraries stop\n" : "")
        << cell;
  }
}

}  // namespace
