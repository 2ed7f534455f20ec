// Reads a JIS X 0208 BDF font: its cell, and each glyph's code, box and rows.
#pragma once
#include <cstdint>

#include "bdf/line_source.h"
#include "font/font_types.h"

// Told of each glyph code as it is read and of the end of the input (the code block table).
class GlyphCodeListener {
 public:
  virtual ~GlyphCodeListener() = default;
  // A glyph's Shift_JIS code, at its ENCODING line.
  virtual void glyphCodeRead(std::int32_t code) = 0;
  // Once, after the last line.
  virtual void inputEnded() = 0;
};

// Reads the BDF text with a five-state machine, filling the run's FontBox and GlyphList and
// printing the cell size, a progress line per glyph and a line per glyph whose box misfits.
class BdfReader {
 public:
  BdfReader(FontBox& fontBox, GlyphList& glyphs, GlyphCodeListener& listener, MessageSink& out);

  // Reads every line of the input, then announces its end.
  void read(LineSource& input);

  // True once a FONTBOUNDINGBOX line has set the cell.
  bool sawFontBox() const { return state_ != State::AwaitFontBox; }

 private:
  enum class State { AwaitFontBox = -1, AwaitEncoding, AwaitBbx, AwaitBitmap, InBitmap };

  void readLine(std::string_view line);
  void takeFontBox(std::string_view numbers);
  void takeEncoding(std::string_view number);
  void takeBbx(std::string_view numbers);
  void decodeRow(std::string_view line);

  FontBox& fontBox_;
  GlyphList& glyphs_;
  GlyphCodeListener& listener_;
  MessageSink& out_;

  State state_ = State::AwaitFontBox;
  std::int32_t glyphBox_[4] = {0, 0, 0, 0};  // BBX width, height, x and y offset
  std::int32_t fontBoxOffset_[2] = {0, 0};   // FONTBOUNDINGBOX x and y offset, read and unused
  std::size_t rowBytes_ = 0;
  std::size_t capacity_ = GLYPH_BITMAP_CAPACITY;
  // The glyph being read: its code, and its bitmap, already in place in the GlyphList.
  std::int32_t code_ = 0;
  std::uint8_t* bitmap_ = nullptr;
  std::size_t bytesFilled_ = 0;
};
