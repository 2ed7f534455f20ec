// Independent readers of BDF text and FONTX2 files, written from the formats, for checking the
// converter's output without using its own code.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct BdfGlyphText {
  long long encoding = 0;
  int bbxWidth = 0;
  int bbxHeight = 0;
  std::vector<std::string> rows;  // hex digits, as written
};

struct BdfFontText {
  int width = 0;
  int height = 0;
  std::vector<BdfGlyphText> glyphs;
};

// Reads a well-formed BDF font: its FONTBOUNDINGBOX and each glyph's ENCODING, BBX and rows.
BdfFontText parseBdfText(const std::string& text);

// The bytes a glyph's rows give at the cell's row size, blank rows below.
std::string cellBytes(const BdfGlyphText& glyph, int cellWidth, int cellHeight);

struct FontxFile {
  std::string problem;  // empty when the file is consistent
  int width = 0;
  int height = 0;
  int blockCount = 0;
  std::vector<std::pair<int, int>> blocks;
  std::size_t glyphSize = 0;
  std::vector<std::pair<int, std::string>> glyphs;  // code and bytes, in file order
  std::map<int, std::string> glyphByCode;
};

// Reads a double-byte FONTX2 file and checks that its header, table and size agree.
FontxFile parseFontxFile(const std::string& bytes);

// The Shift_JIS code glibc's iconv gives for a JIS X 0208 code, or -1 when it has none.
int shiftJisFromIconv(int jisCode);

// The CP932 bytes glibc's iconv gives for a Unicode code point: one or two, or none.
std::string cp932BytesFromIconv(long codePoint);

// The two-byte CP932 code glibc's iconv gives for a Unicode code point, or -1.
int cp932FromIconv(long codePoint);

// The code point glibc's iconv gives for a two-byte Shift_JIS code in `codec` ("CP932" or
// "SHIFT_JIS"), or -1 when it gives none.
long codePointOfShiftJis(const char* codec, int code);

// True when iconv finds the code point in JIS X 0208 (as two EUC-JP bytes of A1..FE).
bool isJisX0208Character(long codePoint);

// The character of a JIS X 0208 code in UTF-8, by iconv; "" when it has none.
std::string utf8OfJis(int jisCode);
