// kestrow-dump: checks a FONTX2 font file and shows its glyphs.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/file_replacement.h"
#include "base/standard_output.h"
#include "dump/dump_command_line.h"
#include "dump/dump_run.h"

int main(int argc, char** argv) {
  // Past a file-size limit a write fails with EFBIG and the run says so, as the converter does,
  // instead of being killed part way through.
  ::signal(SIGXFSZ, SIG_IGN);
  // A PNG is written beside its target and renamed; a stop signal removes the unfinished one.
  removeTemporaryFileOnStopSignals();
  const DumpCommandLine line = parseDumpCommandLine(argc, argv);
  StandardOutput out(stdout, isatty(STDOUT_FILENO) == 1);
  // When standard output carries a C header or a PNG, every message goes to standard error.
  const bool dataOnStandardOutput = writesDataToStandardOutput(line);
  StandardOutput errors(stderr, isatty(STDERR_FILENO) == 1);
  MessageSink& messages = dataOnStandardOutput ? static_cast<MessageSink&>(errors) : out;
  int status = DUMP_CHECK_FAILED;
  try {
    status = runDump(line, out, messages);
  } catch (const std::bad_alloc&) {
    messages.print("out of memory\n");
  }
  static_cast<void>(errors.finish());  // nowhere left to say it if standard error fails
  // A picture or a report that did not arrive is a failure, whatever the checks said.
  if (const Status finished = out.finish(); !finished.isOk()) {
    std::fprintf(stderr, "kestrow-dump: %s\n", finished.message().c_str());
    return DUMP_CHECK_FAILED;
  }
  return status;
}
