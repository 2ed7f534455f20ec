// What a conversion tells its caller while the font is read: the cell, each glyph kept, a glyph
// not drawn in the cell, and how far the input has been read. The command line prints them as
// they come; the page counts them and moves its progress bar.
#pragma once
#include <cstdint>

#include "base/message_sink.h"
#include "font/font_types.h"

class ConversionEvents {
 public:
  virtual ~ConversionEvents() = default;
  // The font's cell, before any glyph.
  virtual void cellTaken(const FontBox&) {}
  // A glyph is kept under `code`, its code in the file; its rows follow.
  virtual void glyphKept(std::int32_t) {}
  // The glyph kept under `code` is not drawn in the cell: its box differs or a part is missing.
  virtual void glyphBoxDiffers(std::int32_t) {}
  // `bytes` of the input's `total` have been read, now and then while a font is read.
  virtual void inputRead(std::uint64_t /*bytes*/, std::uint64_t /*total*/) {}
};

// The events as kestrow prints them: the cell as "WxH", a progress entry a glyph (its code in hex,
// sixteen spaces and a carriage return, so that on a terminal the next one overwrites it, pushed
// out at once), and "error : N" on a line of its own for a glyph not drawn in the cell.
class PrintedEvents : public ConversionEvents {
 public:
  explicit PrintedEvents(MessageSink& out) : out_(out) {}
  void cellTaken(const FontBox& cell) override;
  void glyphKept(std::int32_t code) override;
  void glyphBoxDiffers(std::int32_t code) override;

 private:
  MessageSink& out_;
};
