// A large BDF file read in two parts at once: while the conversion reads the font from its start,
// a second thread reads the glyphs of its second half into a conversion of its own. Where the
// first reaches the second's start, it takes the second's glyphs and passes over their lines; when
// they cannot follow as they are (a glyph not drawn in the cell, one left out, a font laid out by
// code, a read that failed, more blocks in all than a file holds), they are dropped and the first
// reads on as if there were no second. So the result is the same either way, and only a font read
// whole in input order gains.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "bdf/line_source.h"
#include "core/conversion.h"

class SecondHalf {
 public:
  // Starts reading the second half of the regular file `fd` of `size` bytes, for `first`, the
  // conversion that reads the file from its start (and must outlive this), when the file is large
  // enough to gain, a second core is there, the process's memory limits leave room for two parts
  // and a thread can be started; else does nothing. The second half stops, and gives its memory
  // back, as soon as its glyphs cannot be taken.
  SecondHalf(int fd, const std::string& name, std::uint64_t size, Conversion& first);
  SecondHalf(const SecondHalf&) = delete;
  SecondHalf& operator=(const SecondHalf&) = delete;
  // Stops the thread, if it still runs, and waits for it.
  ~SecondHalf();

  // Has `lines`, the file's from its start, which the first conversion reads, pause where the
  // second half begins, and there hand it the second's glyphs when they can follow. `lines` must
  // outlive the reading.
  void joinAt(LineSource& lines);

  // For tests: whether a second thread was started, and whether its glyphs were taken; once the
  // first has reached the second half, how many glyphs the second half kept before it stopped.
  bool started() const { return start_ != 0; }
  bool joined() const { return joined_; }
  std::size_t glyphsKept() const { return glyphsKept_; }

 private:
  class Receiver;
  void read();
  bool cannotBeJoined() const;
  std::uint64_t resume(bool atLineStart);

  // The file offset past the STARTCHAR line of the second half's first glyph: the first half's
  // reader reads up to here, the second from here.
  std::uint64_t start_ = 0;
  Conversion* first_ = nullptr;
  // The code blocks of the first conversion's glyphs so far, as it tells them.
  std::atomic<std::size_t> firstBlocks_{0};
  ConversionEvents silent_;
  std::unique_ptr<Conversion> conversion_;
  std::unique_ptr<LineSource> lines_;
  std::atomic<bool> stop_{false};
  bool clean_ = true;           // every glyph so far kept, in the cell, in input order
  std::uint64_t glyphsEnd_ = 0;  // the file offset past the last glyph's ENDCHAR line
  std::size_t glyphsKept_ = 0;
  bool joined_ = false;
  std::thread thread_;
};
