// The BDF glyph reader: a state machine over the input's lines.
#include "bdf/bdf_reader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "bdf/hex_rows.h"

namespace {

// Keywords with their exact trailing characters: FONTBOUNDINGBOX, ENCODING, BBX and CHARS must be
// followed by a space, while any line that merely begins with one of the others matches it.
constexpr std::string_view STARTFONT = "STARTFONT";
constexpr std::string_view FONT = "FONT ";
constexpr std::string_view CHARSET_REGISTRY = "CHARSET_REGISTRY ";
constexpr std::string_view CHARSET_ENCODING = "CHARSET_ENCODING ";
constexpr std::string_view FONTBOUNDINGBOX = "FONTBOUNDINGBOX ";
constexpr std::string_view CHARS = "CHARS ";
constexpr std::string_view STARTCHAR = "STARTCHAR";
constexpr std::string_view ENCODING = "ENCODING ";
constexpr std::string_view BBX = "BBX ";
constexpr std::string_view BITMAP = "BITMAP";
constexpr std::string_view ENDCHAR = "ENDCHAR";
constexpr std::string_view ENDFONT = "ENDFONT";

bool startsWith(std::string_view line, std::string_view keyword) {
  return line.size() >= keyword.size() && std::memcmp(line.data(), keyword.data(), keyword.size()) == 0;
}

// The text after the keyword, without the line end (LF or CR LF) at its very end.
std::string_view argumentsOf(std::string_view line, std::string_view keyword) {
  std::string_view rest = line.substr(keyword.size());
  if (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
  if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
  return rest;
}

// White space as the C locale has it: space, and tab through carriage return.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The value of a CHARSET_REGISTRY property: the text between its quotes, or the whole
// argument without surrounding white space when it has none.
std::string_view propertyValue(std::string_view text) {
  const std::size_t open = text.find('"');
  if (open != std::string_view::npos) {
    const std::size_t close = text.find('"', open + 1);
    return text.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
  }
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Reads one decimal integer as strtol does: leading white space, an optional sign, digits up to
// the first non-digit. A value past the 32-bit range saturates at the nearest limit. Without
// digits nothing is consumed, `value` keeps what it held and the result is false.
bool readInt(std::string_view& text, std::int32_t& value) {
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t firstDigit = i;
  // Past 2^31 the exact value no longer matters: it saturates either way.
  constexpr std::int64_t LIMIT = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (magnitude <= LIMIT) magnitude = magnitude * 10 + (text[i] - '0');
  if (i == firstDigit) return false;
  magnitude = std::min(magnitude, LIMIT);
  value = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      negative ? -magnitude : magnitude, std::numeric_limits<std::int32_t>::min(),
      std::numeric_limits<std::int32_t>::max()));
  text.remove_prefix(i);
  return true;
}

// Reads up to `count` integers separated by white space, stopping at the first that does not
// parse; the values not read keep their earlier content.
void readInts(std::string_view text, std::int32_t* values, int count) {
  for (int n = 0; n < count && readInt(text, values[n]); ++n) {
  }
}

// The state machine. It reports what it reads to the receiver, which hands it the place to
// decode each glyph's rows into.
class BdfReader {
 public:
  explicit BdfReader(FontReceiver& receiver) : receiver_(receiver) {}

  void read(LineSource& input) {
    std::string_view line;
    while (!stopped_) {
      if (state_ == State::InBitmap && !placing_) takePlainRows(input);
      if (!input.nextLine(line)) break;
      readLine(line);
    }
    if (stopped_) return;
    receiver_.endFont(FontEnd{inGlyph(), sawStartFont_ && !sawEndFont_, charsCount_});
  }

 private:
  enum class State { AwaitFontBox, AwaitEncoding, AwaitBbx, AwaitBitmap, InBitmap, SkipGlyph };

  bool inGlyph() const {
    return state_ == State::AwaitBbx || state_ == State::AwaitBitmap || state_ == State::InBitmap;
  }

  // A line that begins the next glyph or ends the font also ends a glyph whose ENDCHAR is missing.
  static bool beginsNextGlyph(std::string_view line) {
    return startsWith(line, STARTCHAR) || startsWith(line, ENCODING) || startsWith(line, ENDFONT);
  }

  void readLine(std::string_view line);
  void takeProperty(std::string_view line);
  void betweenGlyphs(std::string_view line);
  void insideGlyph(std::string_view line);
  void takeFontBox(std::string_view numbers);
  void takeChars(std::string_view number);
  void takeEncoding(std::string_view number);
  void takeBbx(std::string_view numbers);
  void takePlainRows(LineSource& input);
  void decodeRow(std::string_view line);
  void placeRow(std::string_view line);
  void endGlyph();

  FontReceiver& receiver_;

  State state_ = State::AwaitFontBox;
  bool glyphsBegun_ = false;
  bool stopped_ = false;
  bool sawStartFont_ = false;
  bool sawEndFont_ = false;
  std::optional<std::int32_t> charsCount_;
  std::int32_t glyphBox_[4] = {0, 0, 0, 0};  // BBX width, height, x and y offset
  std::size_t rowBytes_ = 0;
  // The glyph being read: its bitmap, in the place the receiver gave.
  std::span<std::uint8_t> bitmap_;
  std::size_t bytesFilled_ = 0;
  // When the receiver places the glyph by its box: the box's row size, the rows handed over so
  // far, and the row they are decoded into one by one.
  bool placing_ = false;
  std::size_t boxRowBytes_ = 0;
  std::int32_t rowsPlaced_ = 0;
  std::vector<std::uint8_t> row_;
};

void BdfReader::readLine(std::string_view line) {
  switch (state_) {
    case State::AwaitFontBox:
      if (startsWith(line, FONTBOUNDINGBOX)) {
        takeFontBox(argumentsOf(line, FONTBOUNDINGBOX));
      } else if (startsWith(line, STARTFONT)) {
        sawStartFont_ = true;
        receiver_.fontLine();
      } else if (startsWith(line, CHARS)) {
        takeChars(argumentsOf(line, CHARS));
        receiver_.fontLine();
      } else if (startsWith(line, ENDFONT)) {
        sawEndFont_ = true;
        receiver_.fontLine();
      } else {
        takeProperty(line);
      }
      break;
    case State::AwaitEncoding:
      betweenGlyphs(line);
      break;
    case State::AwaitBbx:
      if (startsWith(line, BBX))
        takeBbx(argumentsOf(line, BBX));
      else
        insideGlyph(line);
      break;
    case State::AwaitBitmap:
      if (startsWith(line, BITMAP))
        state_ = State::InBitmap;
      else
        insideGlyph(line);
      break;
    case State::InBitmap:
      // Rows are hex digits: only a line that begins with E or S can be a keyword.
      if (line[0] == 'E' || line[0] == 'S')
        insideGlyph(line);
      else
        decodeRow(line);
      break;
    case State::SkipGlyph:
      if (startsWith(line, ENDCHAR))
        state_ = State::AwaitEncoding;
      else if (beginsNextGlyph(line))
        betweenGlyphs(line);
      break;
  }
}

void BdfReader::betweenGlyphs(std::string_view line) {
  state_ = State::AwaitEncoding;
  if (startsWith(line, ENCODING)) {
    takeEncoding(argumentsOf(line, ENCODING));
    return;
  }
  if (startsWith(line, CHARS))
    takeChars(argumentsOf(line, CHARS));
  else if (startsWith(line, STARTFONT))
    sawStartFont_ = true;
  else if (startsWith(line, ENDFONT))
    sawEndFont_ = true;
  else {
    if (!glyphsBegun_) takeProperty(line);
    return;
  }
  receiver_.fontLine();
}

// The lines before the first glyph that say which character set the ENCODING values are in.
void BdfReader::takeProperty(std::string_view line) {
  if (startsWith(line, CHARSET_REGISTRY))
    receiver_.takeCharsetProperty(CharsetProperty::Registry, propertyValue(argumentsOf(line, CHARSET_REGISTRY)));
  else if (startsWith(line, CHARSET_ENCODING))
    receiver_.takeCharsetProperty(CharsetProperty::Encoding, propertyValue(argumentsOf(line, CHARSET_ENCODING)));
  else if (startsWith(line, FONT))
    receiver_.takeCharsetProperty(CharsetProperty::FontName, argumentsOf(line, FONT));
}

// A line inside a glyph that is not what its state waits for. ENDCHAR, or the start of the next
// glyph, ends the glyph early: it is kept with the rows read so far, and its box counts as wrong
// (the line is given once per glyph). In the bitmap, any other line is a row.
void BdfReader::insideGlyph(std::string_view line) {
  const bool endChar = startsWith(line, ENDCHAR);
  if (!endChar && !beginsNextGlyph(line)) {
    if (state_ == State::InBitmap) decodeRow(line);
    return;
  }
  if (!endChar || state_ != State::InBitmap) receiver_.boxDiffers();
  endGlyph();
  if (!endChar) betweenGlyphs(line);
}

void BdfReader::takeFontBox(std::string_view numbers) {
  std::int32_t values[4] = {0, 0, 0, 0};  // width, height, x and y offset
  readInts(numbers, values, 4);
  const FontBox cell{values[0], values[1], values[2], values[3]};
  rowBytes_ = static_cast<std::size_t>(rowBytes(cell));
  receiver_.takeCell(cell);
  state_ = State::AwaitEncoding;
}

void BdfReader::takeChars(std::string_view number) {
  std::int32_t count = 0;
  if (!charsCount_ && readInt(number, count)) charsCount_ = count;
}

void BdfReader::takeEncoding(std::string_view number) {
  std::int32_t value = 0;
  readInt(number, value);
  glyphsBegun_ = true;
  const GlyphPlace place = receiver_.beginGlyph(value);
  switch (place.action) {
    case GlyphPlace::Action::Stop:
      stopped_ = true;
      return;
    case GlyphPlace::Action::LeaveOut:
      state_ = State::SkipGlyph;
      return;
    case GlyphPlace::Action::Decode:
      break;
  }
  bitmap_ = place.rows;
  bytesFilled_ = 0;
  placing_ = false;
  state_ = State::AwaitBbx;
}

void BdfReader::takeBbx(std::string_view numbers) {
  readInts(numbers, glyphBox_, 4);
  // A receiver that places the glyph by its box takes the rows at the box's own size.
  placing_ = receiver_.takeGlyphBox(GlyphBox{glyphBox_[0], glyphBox_[1], glyphBox_[2], glyphBox_[3]});
  boxRowBytes_ = static_cast<std::size_t>(rowBytes(FontBox{glyphBox_[0], 1}));
  rowsPlaced_ = 0;
  state_ = State::AwaitBitmap;
}

void BdfReader::endGlyph() {
  receiver_.endGlyph();
  bitmap_ = {};
  state_ = State::AwaitEncoding;
}

// Each row is the cell's row size in bytes, two hex digits a byte, whatever the glyph's own BBX
// width. Rows follow one another in the bitmap; bytes that would land past it are dropped.
void BdfReader::decodeRow(std::string_view line) {
  if (placing_) {
    placeRow(line);
    return;
  }
  const std::size_t room = bitmap_.size() - bytesFilled_;
  const std::size_t count = rowBytes_ < room ? rowBytes_ : room;
  std::uint8_t* out = bitmap_.data() + bytesFilled_;
  decodeHexRow(line, count, out);
  bytesFilled_ += count;
}

// Most rows are lines of exactly the row's digits: each is decoded straight from the input's
// buffer, its digits checked as they are decoded, and its newline found where it must be,
// instead of looked for. Anything else, or a row that the buffer does not hold whole, is left
// to the line by line reading, which treats such a row just as decodeRow() does.
void BdfReader::takePlainRows(LineSource& input) {
  if (rowBytes_ == 0 || 2 * rowBytes_ + 2 > MAX_LINE_PIECE) return;
  const std::size_t room = (bitmap_.size() - bytesFilled_) / rowBytes_;
  if (room == 0) return;
  const PlainRows taken = decodePlainRows(input.buffered(), rowBytes_, room, bitmap_.data() + bytesFilled_);
  input.skip(taken.characters);
  bytesFilled_ += taken.rows * rowBytes_;
}

// A row of a glyph placed by its box is the box's row size, and goes to the receiver on its own;
// rows past the box's height are dropped. The digits missing from a short line are 0, so no
// more of a row is decoded than its line holds, however wide the box. Not inlined: in
// decodeRow() it would slow every row of the fast path.
[[gnu::noinline]] void BdfReader::placeRow(std::string_view line) {
  if (rowsPlaced_ >= glyphBox_[1]) return;
  const std::size_t count = std::min(boxRowBytes_, (line.size() + 1) / 2);
  if (row_.size() < count) row_.resize(count);
  decodeHexRow(line, count, row_.data());
  receiver_.takeGlyphRow(rowsPlaced_++, std::span<const std::uint8_t>(row_.data(), count));
}

}  // namespace

void readBdfFont(LineSource& input, FontReceiver& receiver) { BdfReader(receiver).read(input); }
