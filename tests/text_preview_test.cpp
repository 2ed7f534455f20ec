// The text preview: which characters it draws as empty boxes.
#include "dump/text_preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dump/font_pair.h"
#include "fontx_files.h"

namespace {

FontxContents parsed(const std::string& file) {
  FontxContents font;
  EXPECT_TRUE(parseFontx(std::vector<std::uint8_t>(file.begin(), file.end()), font).isOk());
  return font;
}

// A Unicode-coded pair, 8 high: the single-byte file (8 wide) has ink for A and B only (B's is
// the one pixel at its bottom right, in the glyph's last byte), its other 254 glyphs blank; the
// double-byte file (16 wide) holds 00A2..00A3, 3000 and 3042..3044, with ink for U+00A2, U+3042
// and U+3044 only (U+00A3 drawn blank, U+3043 a filler between runs, U+3000 the ideographic
// space).
FontxContents inkedHalf() {
  std::string file = std::string("FONTX2TEST    ") + '\x08' + '\x08' + '\x00' + std::string(256 * 8, '\0');
  file[17 + 'A' * 8 + 3] = '\x18';
  file[17 + 'B' * 8 + 7] = '\x01';
  return parsed(file);
}
FontxContents inkedFull() {
  std::string file = doubleByteFont(16, 8, {{0xA2, 0xA3}, {0x3000, 0x3000}, {0x3042, 0x3044}});
  const std::size_t glyphs = doubleByteHeader(16, 8, {{0xA2, 0xA3}, {0x3000, 0x3000}, {0x3042, 0x3044}}).size();
  for (const int inked : {0, 3, 5}) file[glyphs + static_cast<std::size_t>(inked) * 16 + 4] = '\x01';
  return parsed(file);
}

// A single-byte FONTX2 file of 8x8 cells: magic, name, width, height, code kind 0, 256 glyphs.
FontxContents singleByteFont() {
  const std::string header = std::string("FONTX2TEST    ") + '\x08' + '\x08' + '\x00';
  std::vector<std::uint8_t> bytes(header.size() + 256 * 8, 0x18);
  std::copy(header.begin(), header.end(), bytes.begin());
  FontxContents font;
  EXPECT_TRUE(parseFontx(bytes, font).isOk());
  return font;
}

TEST(TextPreview, ListsEachMissingCharacterOnceInOrderOfFirstAppearance) {
  const FontxContents half = singleByteFont();
  TextPreview preview;
  // あ, い, あ again, a space the file holds, う: four empty boxes of three characters.
  ASSERT_TRUE(previewText("\xe3\x81\x82\xe3\x81\x84\xe3\x81\x82 \xe3\x81\x86", &half, nullptr, preview).isOk());
  EXPECT_EQ(preview.missing, 4u);
  EXPECT_EQ(preview.missingCharacters, (std::vector<char32_t>{U'\u3042', U'\u3044', U'\u3046'}));
  EXPECT_EQ(preview.picture.width, 5 * 8);
}

TEST(TextPreview, NothingMissingWhenTheFileHoldsEveryCharacter) {
  const FontxContents half = singleByteFont();
  TextPreview preview;
  ASSERT_TRUE(previewText("OK", &half, nullptr, preview).isOk());
  EXPECT_EQ(preview.missing, 0u);
  EXPECT_TRUE(preview.missingCharacters.empty());
}

// A character drawn blank that is not a space is lacking, as one with no code is: a device draws
// nothing for it. Below 0x100 the single-byte file's glyph where it has ink, else the
// double-byte file's.
TEST(TextPreview, ABlankGlyphDrawsOnlyASpace) {
  const FontxContents half = inkedHalf(), full = inkedFull();
  struct Case {
    const char* text;
    bool withHalf, withFull;
    std::vector<char32_t> missing;
    int width;  // of the picture: 8 a character from the single-byte file, 16 from the other, and 16 an
                // empty box (8 with the single-byte file alone)
  };
  const Case cases[] = {
      {"A", true, true, {}, 8},
      // Ink in a glyph's last byte is ink: B is the single-byte file's.
      {"B", true, true, {}, 8},
      // A space, NO-BREAK SPACE and a tab blank in the single-byte file, the ideographic space
      // in the double-byte file.
      {" \xc2\xa0\t\xe3\x80\x80", true, true, {}, 8 + 8 + 8 + 16},
      // ¢ has ink only in the double-byte file; £ is blank in both; ¬ in neither.
      {"\xc2\xa2", true, true, {}, 16},
      {"\xc2\xa3\xc2\xac", true, true, {0xA3, 0xAC}, 16 + 16},
      // あ, the filler ぃ, い; ぅ past the blocks.
      {"\xe3\x81\x82\xe3\x81\x83\xe3\x81\x84\xe3\x81\x85", true, true, {0x3043, 0x3045}, 4 * 16},
      // Without a single-byte file every code is the double-byte file's; without a double-byte
      // file ¢ is lacking.
      {"\xc2\xa2" "A \xe3\x81\x83", false, true, {U'A', U' ', 0x3043}, 4 * 16},
      {"\xc2\xa2" "A ", true, false, {0xA2}, 3 * 8},
  };
  for (const Case& c : cases) {
    TextPreview preview;
    ASSERT_TRUE(previewText(c.text, c.withHalf ? &half : nullptr, c.withFull ? &full : nullptr, preview,
                            DeviceCoding::Unicode)
                    .isOk())
        << c.text;
    EXPECT_EQ(preview.missingCharacters, c.missing) << c.text;
    EXPECT_EQ(preview.missing, c.missing.size()) << c.text;
    EXPECT_EQ(preview.picture.width, c.width) << c.text;
  }
}

// Exactly Unicode's White_Space characters and the controls draw right blank.
TEST(TextPreview, BlankDrawsRightForSpacesAndControls) {
  const std::vector<char32_t> blank = {0x0, 0x9, 0xA, 0xD, 0x1F, 0x20, 0x7F, 0x85, 0x9F, 0xA0, 0x1680, 0x2000,
                                       0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  const std::vector<char32_t> inked = {0x21, 0x7E, 0xA1, 0xAD, 0x167F, 0x1FFF, 0x200B, 0x2027, 0x202A,
                                       0x2030, 0x205E, 0x2060, 0x2FFF, 0x3001, 0xFEFF, 0xFFFF};
  for (const char32_t c : blank) EXPECT_TRUE(blankDrawsRight(c)) << std::hex << static_cast<unsigned>(c);
  for (const char32_t c : inked) EXPECT_FALSE(blankDrawsRight(c)) << std::hex << static_cast<unsigned>(c);
}

}  // namespace
