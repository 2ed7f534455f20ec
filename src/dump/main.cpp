// kestrow-dump: checks a FONTX2 font file and shows its glyphs.
#include <unistd.h>

#include <cstdio>

#include "base/standard_output.h"
#include "dump/dump_run.h"

int main(int argc, char** argv) {
  StandardOutput out(stdout, isatty(STDOUT_FILENO) == 1);
  return runDump(argc, argv, out);
}
