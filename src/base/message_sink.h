// Where a program's messages go: standard output in the programs, a string in tests.
#pragma once
#include <string_view>

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void print(std::string_view text) = 0;
  // Pushes printed text out now, so a progress line shows while the input is still being read.
  virtual void flush() {}
};
