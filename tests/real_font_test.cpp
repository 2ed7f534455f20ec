// Real JIS X 0208 fonts from Debian's packages, converted from PCF with pcf2bdf when installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "font_oracle.h"
#include "test_support.h"

namespace {

const std::string KESTROW = KESTROW_PATH;
const std::string FONT_FOLDER = "/usr/share/fonts/X11/misc/";

bool haveProgram(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

bool haveFile(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

struct RealFontCheck {
  int glyphs = 0;       // glyphs in the BDF
  int checked = 0;      // glyphs compared bit for bit under iconv's code
  int boxErrors = 0;    // glyphs whose BBX differs from the cell
};

// Converts one PCF font and checks the FONTX2 file against the BDF text and iconv.
RealFontCheck convertAndCheck(const std::string& pcfPath) {
  RealFontCheck check;
  TempDir dir;
  const std::string bdfPath = dir.file("font.bdf");
  const std::string fontxPath = dir.file("font.fnt");
  EXPECT_EQ(std::system(("pcf2bdf -o '" + bdfPath + "' '" + pcfPath + "'").c_str()), 0) << pcfPath;
  const ProcessResult result = runProcess({KESTROW, bdfPath, fontxPath});
  EXPECT_EQ(result.status, 0) << pcfPath << "\n" << result.out.substr(result.out.size() > 400 ? result.out.size() - 400 : 0);

  const BdfFontText bdf = parseBdfText(readFileBytes(bdfPath));
  const FontxFile fontx = parseFontxFile(readFileBytes(fontxPath));
  EXPECT_EQ(fontx.problem, "") << pcfPath;
  EXPECT_EQ(fontx.width, bdf.width) << pcfPath;
  EXPECT_EQ(fontx.height, bdf.height) << pcfPath;
  EXPECT_EQ(fontx.glyphs.size(), bdf.glyphs.size()) << pcfPath;
  check.glyphs = static_cast<int>(bdf.glyphs.size());
  for (const BdfGlyphText& glyph : bdf.glyphs) {
    if (glyph.bbxWidth != bdf.width || glyph.bbxHeight != bdf.height) {
      ++check.boxErrors;
      continue;
    }
    const int code = shiftJisFromIconv(static_cast<int>(glyph.encoding));
    if (code < 0) continue;
    const auto found = fontx.glyphByCode.find(code);
    if (found == fontx.glyphByCode.end()) {
      ADD_FAILURE() << pcfPath << ": no glyph under " << std::hex << code;
      continue;
    }
    EXPECT_EQ(found->second, cellBytes(glyph, bdf.width, bdf.height))
        << pcfPath << ": glyph " << std::hex << code;
    ++check.checked;
  }
  int errorLines = 0;
  for (std::size_t at = result.out.find("\nerror : "); at != std::string::npos;
       at = result.out.find("\nerror : ", at + 1))
    ++errorLines;
  EXPECT_EQ(errorLines, check.boxErrors) << pcfPath;
  return check;
}

TEST(RealFont, ShinonomeGothic16ConvertsEveryGlyphBitForBit) {
  const std::string font = FONT_FOLDER + "shnmk16.pcf.gz";
  if (!haveProgram("pcf2bdf") || !haveFile(font))
    GTEST_SKIP() << "needs Debian's pcf2bdf and xfonts-shinonome (" << font << ")";
  const RealFontCheck check = convertAndCheck(font);
  EXPECT_EQ(check.glyphs, 6879);
  EXPECT_EQ(check.checked, 6879);
  EXPECT_EQ(check.boxErrors, 0);
}

}  // namespace
