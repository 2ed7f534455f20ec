// A large BDF file read in two parts at once: while the conversion reads the font from its start,
// a second thread reads the glyphs of its second half into a conversion of its own. Where the
// first reaches the second's start, it takes the second's glyphs and passes over their lines; when
// they cannot follow as they are (a glyph not drawn in the cell, one left out, a font laid out by
// code, a read that failed), they are dropped and the first reads on as if there were no second.
// So the result is the same either way, and only a font read whole in input order gains.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "bdf/line_source.h"
#include "core/conversion.h"

class SecondHalf {
 public:
  // Starts reading the second half of the regular file `fd` of `size` bytes when it is large
  // enough to gain, a second core is there and a thread can be started; else does nothing.
  SecondHalf(int fd, const std::string& name, std::uint64_t size, const ConversionOptions& options);
  SecondHalf(const SecondHalf&) = delete;
  SecondHalf& operator=(const SecondHalf&) = delete;
  // Stops the thread, if it still runs, and waits for it.
  ~SecondHalf();

  // Has `lines`, the file's from its start, pause where the second half begins, and there hand
  // its glyphs to `conversion`, which reads `lines`, when they can follow. Both must outlive the
  // reading.
  void joinAt(LineSource& lines, Conversion& conversion);

  // For tests: whether a second thread was started, and whether its glyphs were taken.
  bool started() const { return start_ != 0; }
  bool joined() const { return joined_; }

 private:
  class Receiver;
  void read();
  std::uint64_t resume(bool atLineStart, Conversion& first);

  // The file offset past the STARTCHAR line of the second half's first glyph: the first half's
  // reader reads up to here, the second from here.
  std::uint64_t start_ = 0;
  ConversionEvents silent_;
  std::unique_ptr<Conversion> conversion_;
  std::unique_ptr<LineSource> lines_;
  std::atomic<bool> stop_{false};
  bool clean_ = true;           // every glyph so far kept, in the cell, in input order
  std::uint64_t glyphsEnd_ = 0;  // the file offset past the last glyph's ENDCHAR line
  bool joined_ = false;
  std::thread thread_;
};
