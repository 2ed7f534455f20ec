// The bound on the size of a picture the viewer draws.
#include "dump/glyph_pictures.h"

#include <gtest/gtest.h>

namespace {

TEST(GlyphPictures, PicturesUpToAHundredMillionPixelsAreDrawn) {
  EXPECT_TRUE(checkPictureSize(10000, 10000).isOk());
  EXPECT_TRUE(checkPictureSize(100000000, 1).isOk());
  EXPECT_TRUE(checkPictureSize(0, 0).isOk());
  EXPECT_EQ(checkPictureSize(10000, 10001).message(),
            "the picture would be 10000x10001 pixels, 100010000 in all, more than the 100000000 that kestrow-dump "
            "draws");
  EXPECT_FALSE(checkPictureSize(100000001, 1).isOk());
  EXPECT_FALSE(checkPictureSize(UINT64_MAX, 2).isOk());  // no wrap to a small number
}

}  // namespace
