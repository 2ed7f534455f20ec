// Test oracles: plain readers of the two formats and glibc's iconv.
#include "font_oracle.h"

#include <iconv.h>

#include <sstream>

// Reads line by line, taking each line's first word as its keyword. A glyph is kept only when its
// ENDCHAR arrives, so a glyph cut off before ENDCHAR is dropped. STARTCHAR clears the glyph, so
// ENCODING and BBX values never carry over from the previous glyph.
BdfFontText parseBdfText(const std::string& text) {
  BdfFontText font;
  std::istringstream in(text);
  std::string line;
  BdfGlyphText glyph;
  bool inBitmap = false;
  while (std::getline(in, line)) {
    // Drops a trailing carriage return, so CRLF text gives the same keywords and rows as LF text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    if (inBitmap) {
      if (keyword == "ENDCHAR") {
        font.glyphs.push_back(glyph);
        inBitmap = false;
      } else {
        // Only the first word of a bitmap line is kept as the row. A blank line inside BITMAP is
        // kept as an empty row, which cellBytes turns into zero bytes.
        glyph.rows.push_back(keyword);
      }
    } else if (keyword == "FONTBOUNDINGBOX") {
      words >> font.width >> font.height;
    } else if (keyword == "STARTCHAR") {
      glyph = BdfGlyphText{};
    } else if (keyword == "ENCODING") {
      words >> glyph.encoding;
    } else if (keyword == "BBX") {
      words >> glyph.bbxWidth >> glyph.bbxHeight;
    } else if (keyword == "BITMAP") {
      inBitmap = true;
    }
  }
  return font;
}

// Each row takes (cellWidth + 7) / 8 bytes; for example, width 12 gives 2. Cell rows the glyph
// lacks stay zero, and glyph rows past cellHeight are ignored.
std::string cellBytes(const BdfGlyphText& glyph, int cellWidth, int cellHeight) {
  const std::size_t rowSize = static_cast<std::size_t>(cellWidth + 7) / 8;
  std::string bytes(rowSize * static_cast<std::size_t>(cellHeight), '\0');
  for (std::size_t r = 0; r < glyph.rows.size() && r < static_cast<std::size_t>(cellHeight); ++r) {
    std::string digits = glyph.rows[r];
    // Short rows are padded on the right with '0' digits and long rows are cut, so "FF" at 2 bytes
    // becomes "FF00", giving the bytes FF 00.
    digits.resize(2 * rowSize, '0');
    for (std::size_t k = 0; k < rowSize; ++k)
      bytes[r * rowSize + k] = static_cast<char>(std::stoi(digits.substr(2 * k, 2), nullptr, 16));
  }
  return bytes;
}

// Header layout: magic at bytes 0–5, name at 6–13, then width, height, code kind and block count
// at 14–17. The header checks do not stop parsing, and each later failure overwrites `problem`, so
// it names the last check that failed.
FontxFile parseFontxFile(const std::string& bytes) {
  FontxFile file;
  auto u8 = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  if (bytes.size() < 18) {
    file.problem = "shorter than the header";
    return file;
  }
  if (bytes.compare(0, 6, "FONTX2") != 0) file.problem = "no FONTX2 magic";
  if (bytes.compare(6, 8, "CONVERT.") != 0) file.problem = "font name is not CONVERT.";
  if (u8(16) != 1) file.problem = "code kind is not 1";
  file.width = u8(14);
  file.height = u8(15);
  file.blockCount = u8(17);
  // Bytes per glyph are whole bytes per row times the height; 16×16 gives 2 × 16 = 32.
  file.glyphSize = static_cast<std::size_t>((file.width + 7) / 8 * file.height);
  std::size_t at = 18;
  std::vector<int> codes;
  // Block bounds are little-endian. The loop stops early if the table is cut short.
  for (int b = 0; b < file.blockCount && at + 4 <= bytes.size(); ++b, at += 4) {
    const int start = u8(at) | u8(at + 1) << 8;
    const int end = u8(at + 2) | u8(at + 3) << 8;
    if (end < start) file.problem = "a block ends before it starts";
    file.blocks.emplace_back(start, end);
    // A block whose end is before its start contributes no codes.
    for (int code = start; code <= end; ++code) codes.push_back(code);
  }
  // The size must match exactly. One block of 0x8140..0x8142 at 16×16 needs 18 + 4 + 3 × 32 = 118
  // bytes. On a mismatch, `glyphs` stays empty.
  if (bytes.size() != 18 + 4 * static_cast<std::size_t>(file.blockCount) + codes.size() * file.glyphSize) {
    file.problem = "file size disagrees with header and table";
    return file;
  }
  for (int code : codes) {
    file.glyphs.emplace_back(code, bytes.substr(at, file.glyphSize));
    // When a code appears twice, `glyphs` keeps both bitmaps, but the map keeps the later one.
    file.glyphByCode[code] = file.glyphs.back().second;
    at += file.glyphSize;
  }
  return file;
}

int shiftJisFromIconv(int jisCode) {
  static iconv_t converter = iconv_open("SHIFT_JIS", "EUC-JP");
  // Setting the high bit of both bytes turns a JIS code into EUC-JP; 0x2121 becomes A1 A1.
  char in[2] = {static_cast<char>((jisCode >> 8) | 0x80), static_cast<char>((jisCode & 0xFF) | 0x80)};
  unsigned char out[4] = {};
  char* inPtr = in;
  char* outPtr = reinterpret_cast<char*>(out);
  size_t inLeft = 2, outLeft = sizeof out;
  // Resets the converter's shift state, because the static converter is reused across calls.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  // Anything other than exactly two output bytes counts as no code.
  if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) ||
      outLeft != sizeof out - 2)
    return -1;
  return out[0] << 8 | out[1];
}

namespace {

// Each converter opened once, and closed at exit.
class Converters {
 public:
  // Failed opens are cached as (iconv_t)-1 and skipped here.
  ~Converters() {
    for (auto& [names, converter] : open_)
      if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
  }
  iconv_t get(const char* to, const char* from) {
    // Caches by the (to, from) pair, so a pair that fails to open is not tried again.
    auto [entry, added] = open_.try_emplace({to, from}, nullptr);
    if (added) entry->second = iconv_open(to, from);
    return entry->second;
  }

 private:
  std::map<std::pair<std::string, std::string>, iconv_t> open_;
};

// Converts the bytes with iconv; false when it refuses them or leaves some unconverted.
bool convertWithIconv(const char* to, const char* from, const std::string& in, std::string& out) {
  static Converters converters;
  iconv_t converter = converters.get(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char buffer[64];
  char* inPtr = const_cast<char*>(in.data());
  char* outPtr = buffer;
  size_t inLeft = in.size(), outLeft = sizeof buffer;
  // The buffer holds 64 bytes, so a longer result stops iconv and returns false. Even then, `out`
  // holds whatever was converted.
  const bool converted = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
  out.assign(buffer, static_cast<std::size_t>(outPtr - buffer));
  return converted;
}

std::string utf32le(long codePoint) {
  // The three low bytes are little-endian and the fourth is always zero, which is enough because
  // callers reject anything above 0x10FFFF. For example, 0x3042 becomes 42 30 00 00.
  return {static_cast<char>(codePoint), static_cast<char>(codePoint >> 8), static_cast<char>(codePoint >> 16), 0};
}

}  // namespace

std::string cp932BytesFromIconv(long codePoint) {
  std::string out;
  if (codePoint < 0 || codePoint > 0x10FFFF || !convertWithIconv("CP932", "UTF-32LE", utf32le(codePoint), out)) return "";
  return out;
}

int cp932FromIconv(long codePoint) {
  const std::string out = cp932BytesFromIconv(codePoint);
  // One-byte results such as ASCII or half-width katakana also give -1.
  if (out.size() != 2) return -1;
  return static_cast<unsigned char>(out[0]) << 8 | static_cast<unsigned char>(out[1]);
}

long codePointOfShiftJis(const char* codec, int code) {
  std::string out;
  // The high byte goes first, so 0x82A0 becomes 82 A0.
  const std::string in{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  if (!convertWithIconv("UTF-32LE", codec, in, out) || out.size() != 4) return -1;
  return static_cast<long>(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8 |
                           static_cast<unsigned char>(out[2]) << 16 | static_cast<unsigned long>(static_cast<unsigned char>(out[3])) << 24);
}

bool isJisX0208Character(long codePoint) {
  std::string out;
  if (codePoint < 0 || codePoint > 0x10FFFF || !convertWithIconv("EUC-JP", "UTF-32LE", utf32le(codePoint), out)) return false;
  // Two bytes of A1..FE: JIS X 0208. (8E xx is half-width katakana, 8F xx xx JIS X 0212.)
  return out.size() == 2 && static_cast<unsigned char>(out[0]) >= 0xA1 && static_cast<unsigned char>(out[1]) >= 0xA1;
}

std::string utf8OfJis(int jisCode) {
  std::string out;
  // For example, 0x2422 becomes A4 A2.
  const std::string euc{static_cast<char>((jisCode >> 8) | 0x80), static_cast<char>((jisCode & 0xFF) | 0x80)};
  return convertWithIconv("UTF-8", "EUC-JP", euc, out) ? out : std::string();
}
