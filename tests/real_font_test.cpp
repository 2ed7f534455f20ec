// Real JIS X 0208 fonts from Debian's packages, converted from PCF with pcf2bdf when installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "font_oracle.h"
#include "test_support.h"

namespace {

const std::string KESTROW = KESTROW_PATH;
const std::string FONT_FOLDER = "/usr/share/fonts/X11/misc/";

// The viewer's checks pass on a file the converter wrote; where the viewer is not built (no
// libpng), the converter's tests run without it.
void expectViewerAccepts(const std::string& fontxPath, const std::string& label) {
#ifdef KESTROW_DUMP_PATH
  const ProcessResult dump = runProcess({KESTROW_DUMP_PATH, fontxPath});
  EXPECT_EQ(dump.status, 0) << label << ": " << dump.out.substr(0, 300);
#else
  (void)fontxPath;
  (void)label;
#endif
}

// CI collects what the shelf tests found in the file KESTROW_REAL_FONT_REPORT names.
void appendToReport(const std::string& lines) {
  if (const char* path = std::getenv("KESTROW_REAL_FONT_REPORT")) writeFileBytes(path, readFileBytes(path) + lines);
}

struct RealFontCheck {
  int glyphs = 0;         // glyphs in the BDF
  int compared = 0;       // glyphs compared bit for bit, in file order
  int codesChecked = 0;   // of those, glyphs found under the code iconv gives
  int boxErrors = 0;      // glyphs whose BBX differs from the cell
};

std::string tail(const std::string& text) {
  return text.substr(text.size() > 300 ? text.size() - 300 : 0);
}

// Converts one BDF font and checks the FONTX2 file against the BDF text and iconv.
RealFontCheck convertAndCheck(const std::string& bdfPath, const std::string& label) {
  RealFontCheck check;
  TempDir dir;
  const std::string fontxPath = dir.file("font.fnt");
  const ProcessResult result = runProcess({KESTROW, bdfPath, fontxPath});
  EXPECT_EQ(result.status, 0) << label << "\n" << tail(result.out);

  expectViewerAccepts(fontxPath, label);

  const BdfFontText bdf = parseBdfText(readFileBytes(bdfPath));
  const FontxFile fontx = parseFontxFile(readFileBytes(fontxPath));
  EXPECT_EQ(fontx.problem, "") << label;
  EXPECT_EQ(fontx.width, bdf.width) << label;
  EXPECT_EQ(fontx.height, bdf.height) << label;
  if (fontx.glyphs.size() != bdf.glyphs.size()) {
    ADD_FAILURE() << label << ": " << fontx.glyphs.size() << " glyphs written, " << bdf.glyphs.size() << " in the BDF";
    return check;
  }
  check.glyphs = static_cast<int>(bdf.glyphs.size());
  for (std::size_t i = 0; i < bdf.glyphs.size(); ++i) {
    const BdfGlyphText& glyph = bdf.glyphs[i];
    if (glyph.bbxWidth != bdf.width || glyph.bbxHeight != bdf.height) {
      ++check.boxErrors;
      continue;
    }
    const std::string expected = cellBytes(glyph, bdf.width, bdf.height);
    EXPECT_EQ(fontx.glyphs[i].second, expected) << label << ": glyph " << i << " (JIS " << std::hex << glyph.encoding << ")";
    ++check.compared;
    const int code = shiftJisFromIconv(static_cast<int>(glyph.encoding));
    if (code < 0) continue;  // a cell iconv does not know, such as a vendor extension
    const auto found = fontx.glyphByCode.find(code);
    if (found == fontx.glyphByCode.end() || found->second != expected) {
      ADD_FAILURE() << label << ": JIS " << std::hex << glyph.encoding << " is not under Shift_JIS " << code;
      continue;
    }
    ++check.codesChecked;
  }
  int errorLines = 0;
  for (std::size_t at = result.out.find("\nerror : "); at != std::string::npos;
       at = result.out.find("\nerror : ", at + 1))
    ++errorLines;
  EXPECT_EQ(errorLines, check.boxErrors) << label;
  return check;
}

std::string pcfToBdf(const std::string& pcfPath, const TempDir& dir) {
  const std::string bdfPath = dir.file("font.bdf");
  EXPECT_EQ(std::system(("pcf2bdf -o '" + bdfPath + "' '" + pcfPath + "'").c_str()), 0) << pcfPath;
  return bdfPath;
}

// The fonts whose X logical font name has the registry (and the foundry, when given), from the
// folder's fonts.dir.
std::vector<std::string> fontsOnTheShelf(const std::string& registry, const std::string& foundry = "") {
  std::vector<std::string> fonts;
  std::istringstream lines(readFileBytes(FONT_FOLDER + "fonts.dir"));
  std::string line;
  while (std::getline(lines, line)) {
    std::string lower = line;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("-" + registry) != std::string::npos && lower.find(" -" + foundry) != std::string::npos)
      fonts.push_back(FONT_FOLDER + line.substr(0, line.find(' ')));
  }
  return fonts;
}

// X names are case-insensitive: M+ writes "jisx0208.1990", most others "JISX0208.1983".
bool declaresJisX0208(const std::string& bdfText) {
  const std::size_t at = bdfText.find("CHARSET_REGISTRY \"");
  if (at == std::string::npos) return false;
  std::string registry = bdfText.substr(at + 18, 9);
  for (char& c : registry) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return registry == "JISX0208.";
}

TEST(RealFont, ShinonomeGothic16ConvertsEveryGlyphBitForBit) {
  const std::string font = FONT_FOLDER + "shnmk16.pcf.gz";
  if (!haveProgram("pcf2bdf") || !haveFile(font))
    GTEST_SKIP() << "needs Debian's pcf2bdf and xfonts-shinonome (" << font << ")";
  TempDir dir;
  const RealFontCheck check = convertAndCheck(pcfToBdf(font, dir), font);
  EXPECT_EQ(check.glyphs, 6879);
  EXPECT_EQ(check.codesChecked, 6879);
  EXPECT_EQ(check.boxErrors, 0);
}

// Every JIS X 0208 font that Debian's font packages put on this machine: fixed, italic and
// proportional, 10 to 18 pixels.
TEST(RealFont, EveryJisFontOnTheShelfConverts) {
  const std::vector<std::string> fonts = fontsOnTheShelf("jisx0208.");
  if (!haveProgram("pcf2bdf") || fonts.size() < 2)
    GTEST_SKIP() << "needs Debian's pcf2bdf and JIS X 0208 font packages (xfonts-shinonome, "
                    "xfonts-intl-japanese, xfonts-kaname, xfonts-marumoji, xfonts-mplus)";
  RealFontCheck total;
  int fontCount = 0;
  std::string report;
  for (const std::string& font : fonts) {
    TempDir dir;
    const std::string bdfPath = pcfToBdf(font, dir);
    if (!declaresJisX0208(readFileBytes(bdfPath))) continue;
    const RealFontCheck check = convertAndCheck(bdfPath, font);
    ++fontCount;
    total.glyphs += check.glyphs;
    total.compared += check.compared;
    total.codesChecked += check.codesChecked;
    total.boxErrors += check.boxErrors;
    report += font.substr(FONT_FOLDER.size()) + ": " + std::to_string(check.glyphs) + " glyphs, " +
              std::to_string(check.codesChecked) + " under iconv's code, " +
              std::to_string(check.boxErrors) + " box errors\n";
  }
  EXPECT_GE(fontCount, 2);
  report += "real fonts checked: " + std::to_string(fontCount) + " fonts, " +
            std::to_string(total.glyphs) + " glyphs, " + std::to_string(total.compared) +
            " compared bit for bit, " + std::to_string(total.codesChecked) +
            " found under iconv's Shift_JIS code, " + std::to_string(total.boxErrors) +
            " box errors reported\n";
  std::cout << report;
  appendToReport(report);
}

// The shelf's fonts in a character set that kestrow does not convert (xfonts-intl-japanese's
// JIS X 0212 fonts): left out of the converted set, each refused with its registry named and
// nothing written.
TEST(RealFont, FontsInOtherCharacterSetsAreRefused) {
  const std::vector<std::string> fonts = fontsOnTheShelf("jisx0212.");
  if (!haveProgram("pcf2bdf") || fonts.empty())
    GTEST_SKIP() << "needs Debian's pcf2bdf and xfonts-intl-japanese";
  std::string names;
  for (const std::string& font : fonts) {
    TempDir dir;
    const std::string bdfPath = pcfToBdf(font, dir);
    const ProcessResult result = runProcess({KESTROW, bdfPath, dir.file("font.fnt")});
    EXPECT_EQ(result.status, 1) << font;
    EXPECT_NE(result.out.find("\ncannot convert " + bdfPath +
                              ": its character set is JISX0212.1990; kestrow converts JIS X 0208, ISO 10646 and "
                              "single-byte fonts (--charset chooses one)\n"),
              std::string::npos)
        << font << ": " << tail(result.out);
    EXPECT_FALSE(haveFile(dir.file("font.fnt"))) << font;
    names += (names.empty() ? "" : ", ") + font.substr(FONT_FOLDER.size());
  }
  const std::string report = "real fonts refused for their character set: " + std::to_string(fonts.size()) +
                             " fonts in JIS X 0212, left out of the converted set (" + names + ")\n";
  std::cout << report;
  appendToReport(report);
}

// Enlarged three times, Shinonome 16 becomes 48x48: 288 bytes a glyph, each stored and written
// whole.
TEST(RealFont, EnlargedTo48PixelsKeepsWholeGlyphs) {
  const std::string font = FONT_FOLDER + "shnmk16.pcf.gz";
  if (!haveProgram("pcf2bdf") || !haveProgram("bdfresize") || !haveFile(font))
    GTEST_SKIP() << "needs Debian's pcf2bdf, bdfresize and xfonts-shinonome";
  TempDir dir;
  const std::string small = pcfToBdf(font, dir);
  const std::string large = dir.file("large.bdf");
  ASSERT_EQ(std::system(("bdfresize -f 3 < '" + small + "' > '" + large + "' 2>/dev/null").c_str()), 0);
  const RealFontCheck check = convertAndCheck(large, "shnmk16 x3");
  const BdfFontText bdf = parseBdfText(readFileBytes(large));
  EXPECT_EQ(bdf.width, 48);
  EXPECT_EQ(bdf.height, 48);
  EXPECT_EQ(check.glyphs, 6879);
  EXPECT_EQ(check.codesChecked, 6879);
}

struct UnicodeFontCheck {
  int glyphs = 0;        // in the BDF
  int withCode = 0;      // glyphs of distinct code points that iconv gives a two-byte CP932 code
  int compared = 0;      // of those, glyphs whose box is the cell, found bit for bit under their code
  int jisX0208 = 0;      // characters of JIS X 0208 the font has, each found in the file
};

// Converts a Unicode BDF font and checks the file against the BDF text and iconv.
UnicodeFontCheck convertAndCheckUnicode(const std::string& bdfPath, const std::string& label) {
  UnicodeFontCheck check;
  TempDir dir;
  const std::string fontxPath = dir.file("font.fnt");
  const ProcessResult result = runProcess({KESTROW, bdfPath, fontxPath});
  EXPECT_EQ(result.status, 0) << label << "\n" << tail(result.out);
  expectViewerAccepts(fontxPath, label);
  const BdfFontText bdf = parseBdfText(readFileBytes(bdfPath));
  const FontxFile fontx = parseFontxFile(readFileBytes(fontxPath));
  EXPECT_EQ(fontx.problem, "") << label;
  EXPECT_LE(fontx.blockCount, 255) << label;
  check.glyphs = static_cast<int>(bdf.glyphs.size());
  std::set<int> codesSeen;
  for (const BdfGlyphText& glyph : bdf.glyphs) {
    const int code = cp932FromIconv(glyph.encoding);
    if (code < 0) continue;
    const auto found = fontx.glyphByCode.find(code);
    if (isJisX0208Character(glyph.encoding)) {
      EXPECT_NE(found, fontx.glyphByCode.end()) << label << ": U+" << std::hex << glyph.encoding;
      ++check.jisX0208;
    }
    if (!codesSeen.insert(code).second) continue;  // an earlier glyph has the code
    ++check.withCode;
    if (found == fontx.glyphByCode.end()) {
      ADD_FAILURE() << label << ": U+" << std::hex << glyph.encoding << " is not under " << code;
      continue;
    }
    if (glyph.bbxWidth != bdf.width || glyph.bbxHeight != bdf.height) continue;
    EXPECT_EQ(found->second, cellBytes(glyph, bdf.width, bdf.height)) << label << ": U+" << std::hex << glyph.encoding;
    ++check.compared;
  }
  // Nothing else: every code of the file is a glyph's or a blank filler.
  int blanks = 0;
  for (const auto& [code, bytes] : fontx.glyphs)
    if (codesSeen.count(code) == 0) {
      EXPECT_EQ(bytes, std::string(bytes.size(), '\0')) << label << ": filler " << std::hex << code;
      ++blanks;
    }
  EXPECT_EQ(static_cast<int>(fontx.glyphs.size()) - blanks, check.withCode) << label;
  return check;
}

// Debian's GNU Unifont and efont, ISO 10646: every glyph with a CP932 code under that code.
TEST(RealFont, EveryUnicodeFontOnTheShelfConvertsByCode) {
  std::vector<std::string> fonts = fontsOnTheShelf("iso10646-1", "gnu-unifont");
  for (const std::string& font : fontsOnTheShelf("iso10646-1", "efont-")) fonts.push_back(font);
  if (!haveProgram("pcf2bdf") || fonts.empty())
    GTEST_SKIP() << "needs Debian's pcf2bdf, xfonts-unifont and xfonts-efont-unicode";
  std::string report;
  UnicodeFontCheck total;
  for (const std::string& font : fonts) {
    TempDir dir;
    const UnicodeFontCheck check = convertAndCheckUnicode(pcfToBdf(font, dir), font);
    total.glyphs += check.glyphs;
    total.withCode += check.withCode;
    total.compared += check.compared;
    total.jisX0208 += check.jisX0208;
    report += font.substr(FONT_FOLDER.size()) + ": " + std::to_string(check.glyphs) + " glyphs, " +
              std::to_string(check.withCode) + " with a CP932 code, all under it; " + std::to_string(check.compared) +
              " bit for bit; " + std::to_string(check.jisX0208) + " of JIS X 0208\n";
  }
  report += "unicode fonts checked: " + std::to_string(fonts.size()) + " fonts, " + std::to_string(total.glyphs) +
            " glyphs, " + std::to_string(total.withCode) + " with a CP932 code and found under it, " +
            std::to_string(total.compared) + " compared bit for bit, " + std::to_string(total.jisX0208) +
            " characters of JIS X 0208\n";
  std::cout << report;
  appendToReport(report);
}

// Shinonome 16 cut to 300 kanji of JIS level 1 and three IBM extension kanji it does not have:
// exactly those 300 glyphs, as in the whole font, and the lines name what is missing.
TEST(RealFont, OnlyCutsAFontToTheCharactersOfAText) {
  const std::string font = FONT_FOLDER + "shnmk16.pcf.gz";
  if (!haveProgram("pcf2bdf") || !haveFile(font)) GTEST_SKIP() << "needs Debian's pcf2bdf and xfonts-shinonome";
  TempDir dir;
  const std::string bdfPath = pcfToBdf(font, dir);
  std::string text;
  std::set<int> wanted;
  for (int i = 0; i < 300; ++i) {
    const int jis = (0x30 + i / 94) << 8 | (0x21 + i % 94);
    text += utf8OfJis(jis) + (i % 40 == 39 ? "\n" : "");
    wanted.insert(shiftJisFromIconv(jis));
  }
  text += "\xe7\xba\x8a\xe8\xa4\x9c\xe9\x8d\x88";  // 纊 褜 鍈: CP932's IBM rows, not in JIS X 0208
  writeFileBytes(dir.file("kanji.txt"), text);
  const ProcessResult whole = runProcess({KESTROW, bdfPath, dir.file("whole.fnt")});
  ASSERT_EQ(whole.status, 0);
  const ProcessResult cut = runProcess({KESTROW, "--only", "kanji.txt", bdfPath, "cut.fnt"}, {dir.path()});
  ASSERT_EQ(cut.status, 0) << tail(cut.out);
  EXPECT_EQ(cut.out.substr(cut.out.find("\nkept")),
            "\nkept 300 of 6879 glyphs for the characters of kanji.txt\n"
            "\nno glyph for 3 characters of kanji.txt, the first U+7E8A\n\ntable:" +
                std::to_string(parseFontxFile(readFileBytes(dir.file("cut.fnt"))).blockCount) + "\n");
  const FontxFile wholeFile = parseFontxFile(readFileBytes(dir.file("whole.fnt")));
  const FontxFile cutFile = parseFontxFile(readFileBytes(dir.file("cut.fnt")));
  ASSERT_EQ(cutFile.problem, "");
  EXPECT_EQ(cutFile.glyphs.size(), 300u);  // kanji 3021.. are consecutive: no fillers
  for (const auto& [code, bytes] : cutFile.glyphs) {
    EXPECT_EQ(wanted.count(code), 1u) << std::hex << code;
    EXPECT_EQ(bytes, wholeFile.glyphByCode.at(code)) << std::hex << code;
  }
  EXPECT_LT(readFileBytes(dir.file("cut.fnt")).size(), 300u * 32u + 18u + 4u * 20u);
}

// Shinonome's single-byte fonts, JIS X 0201 (ASCII and half-width katakana) and ISO 8859-1,
// 12 to 18 pixels: each a file of code kind 0, every glyph whose box is the cell bit for bit at
// its code, every code without a glyph blank. Shinonome 8x16 and 16 make a pair.
TEST(RealFont, ShinonomeSingleByteFontsConvertAndMakeAPair) {
  std::vector<std::string> fonts = fontsOnTheShelf("jisx0201", "shinonome");
  for (const std::string& font : fontsOnTheShelf("iso8859-1", "shinonome")) fonts.push_back(font);
  if (!haveProgram("pcf2bdf") || fonts.empty()) GTEST_SKIP() << "needs Debian's pcf2bdf and xfonts-shinonome";
  int glyphs = 0, compared = 0, blank = 0;
  for (const std::string& font : fonts) {
    TempDir dir;
    const std::string bdfPath = pcfToBdf(font, dir);
    const ProcessResult result = runProcess({KESTROW, bdfPath, dir.file("font.fnt")});
    ASSERT_EQ(result.status, 0) << font << "\n" << tail(result.out);
    expectViewerAccepts(dir.file("font.fnt"), font);
    const BdfFontText bdf = parseBdfText(readFileBytes(bdfPath));
    const std::string file = readFileBytes(dir.file("font.fnt"));
    const std::size_t glyphSize = static_cast<std::size_t>((bdf.width + 7) / 8 * bdf.height);
    ASSERT_EQ(file.size(), 17 + 256 * glyphSize) << font;
    const std::string header{static_cast<char>(bdf.width), static_cast<char>(bdf.height), 0};
    EXPECT_EQ(file.substr(0, 17), "FONTX2CONVERT." + header) << font;
    std::set<long long> codes;
    for (const BdfGlyphText& glyph : bdf.glyphs) {
      if (glyph.encoding < 0 || glyph.encoding > 255 || !codes.insert(glyph.encoding).second) continue;
      ++glyphs;
      if (glyph.bbxWidth != bdf.width || glyph.bbxHeight != bdf.height) continue;
      EXPECT_EQ(file.substr(17 + static_cast<std::size_t>(glyph.encoding) * glyphSize, glyphSize),
                cellBytes(glyph, bdf.width, bdf.height)) << font << ": code " << glyph.encoding;
      ++compared;
    }
    for (int code = 0; code < 256; ++code) {
      if (codes.count(code) != 0) continue;
      EXPECT_EQ(file.substr(17 + static_cast<std::size_t>(code) * glyphSize, glyphSize), std::string(glyphSize, '\0'))
          << font << ": code " << code;
      ++blank;
    }
    EXPECT_NE(result.out.find("\nsingle-byte:" + std::to_string(codes.size()) + "\n"), std::string::npos) << font;
  }
  const std::string report = "single-byte fonts checked: " + std::to_string(fonts.size()) + " fonts, " +
                             std::to_string(glyphs) + " glyphs at their codes, " + std::to_string(compared) +
                             " compared bit for bit, " + std::to_string(blank) + " blank codes\n";
  std::cout << report;
  appendToReport(report);

  TempDir dir;
  ASSERT_EQ(runProcess({KESTROW, pcfToBdf(FONT_FOLDER + "shnm8x16r.pcf.gz", dir), dir.file("half.fnt")}).status, 0);
  ASSERT_EQ(runProcess({KESTROW, pcfToBdf(FONT_FOLDER + "shnmk16.pcf.gz", dir), dir.file("full.fnt")}).status, 0);
#ifdef KESTROW_DUMP_PATH
  const ProcessResult pair = runProcess({KESTROW_DUMP_PATH, "--pair", "half.fnt", "full.fnt"}, {dir.path()});
  EXPECT_EQ(pair.status, 0);
  EXPECT_EQ(pair.out.substr(pair.out.rfind("a pair")), "a pair: single-byte and double-byte, both 16 pixels high\n");
#endif
}

}  // namespace
