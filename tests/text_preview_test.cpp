// The text preview: which characters it draws as empty boxes.
#include "dump/text_preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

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

}  // namespace
