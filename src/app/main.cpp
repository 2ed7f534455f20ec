// kestrow: converts a JIS X 0208 BDF font into a Shift_JIS FONTX2 font.
#include <unistd.h>

#include <cstdio>
#include <new>

#include "app/run.h"
#include "base/standard_output.h"

int main(int argc, char** argv) {
  StandardOutput out(stdout, isatty(STDOUT_FILENO) == 1);
  try {
    return runConverter(argc, argv, out);
  } catch (const std::bad_alloc&) {
    // The whole font is held in memory; a font larger than the machine's memory ends here.
    out.print("\nout of memory\n");
    return EXIT_INPUT_OR_FONT_REFUSED;
  }
}
