// The conversion's events in kestrow's words.
#include "core/conversion_events.h"

#include <charconv>
#include <cstring>
#include <string>

void PrintedEvents::cellTaken(const FontBox& cell) {
  out_.print(std::to_string(cell.width) + "x" + std::to_string(cell.height) + "\n");
}

void PrintedEvents::glyphKept(std::int32_t code) {
  char progress[32];
  // Hex digits take at most the first 8 bytes, so with 16 spaces and the carriage return the entry
  // fits the 32-byte buffer. For example, 0x889F prints "889f", which makes 21 bytes in all.
  char* end = std::to_chars(progress, progress + 8, code, 16).ptr;
  std::memset(end, ' ', 16);
  end[16] = '\r';
  out_.print(std::string_view(progress, static_cast<std::size_t>(end + 17 - progress)));
  out_.flush();
}

void PrintedEvents::glyphBoxDiffers(std::int32_t code) { out_.print("\nerror : " + std::to_string(code) + "\n"); }
