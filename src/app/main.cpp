// kestrow: converts a JIS X 0208 BDF font into a Shift_JIS FONTX2 font.
#include <cstdio>

#include "app/run.h"

namespace {

class StandardOutput : public MessageSink {
 public:
  void print(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stdout); }
  void flush() override { std::fflush(stdout); }
};

}  // namespace

int main(int argc, char** argv) {
  StandardOutput out;
  const int status = runConverter(argc, argv, out);
  std::fflush(stdout);
  return status;
}
