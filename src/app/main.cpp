// kestrow: converts a JIS X 0208 BDF font into a Shift_JIS FONTX2 font.
#include <unistd.h>

#include <cstdio>

#include "app/run.h"
#include "app/standard_output.h"

int main(int argc, char** argv) {
  StandardOutput out(stdout, isatty(STDOUT_FILENO) == 1);
  return runConverter(argc, argv, out);
}
