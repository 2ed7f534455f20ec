// kestrow: converts a BDF, PCF or outline font into a FONTX2 font file.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <new>

#include "app/command_line.h"
#include "job/exit_status.h"
#include "app/run.h"
#include "base/file_replacement.h"
#include "base/standard_output.h"

int main(int argc, char** argv) {
  // A reader of the messages that goes away (`kestrow in out | head -1`) never stops the
  // conversion, and a file-size limit is a failed write with a message, not a silent death.
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  removeTemporaryFileOnStopSignals();

  const CommandLine line = parseCommandLine(argc, argv);
  // When the font goes to standard output, every message goes to standard error, a wrong
  // option's included; the help and the version are what was asked for, on standard output.
  const bool textAsked = line.action == CommandLine::Action::Help || line.action == CommandLine::Action::Version;
  std::FILE* messages = !textAsked && !line.outputPath.empty() && outputIsStandardOutput(line.outputPath) ? stderr : stdout;
  // Standard error writes each message at once; paced like standard output, a progress line a
  // glyph costs no system call a glyph.
  if (messages == stderr) std::setvbuf(stderr, nullptr, _IOFBF, BUFSIZ);
  StandardOutput out(messages, isatty(fileno(messages)) == 1);
  int status = EXIT_WRITTEN;
  try {
    status = runConverter(line, out);
  } catch (const std::bad_alloc&) {
    // The whole font is held in memory; a font larger than the machine's memory ends here. A
    // temporary file, if one was begun, is gone by now.
    out.print("\nout of memory\n");
    return EXIT_INPUT_OR_FONT_REFUSED;
  }
  // A help or a version that did not arrive is a failure. Messages of a conversion are not:
  // a reader that went away never changes its status.
  if (textAsked) {
    if (const Status finished = out.finish(); !finished.isOk()) {
      std::fprintf(stderr, "kestrow: %s\n", finished.message().c_str());
      return EXIT_STANDARD_OUTPUT_FAILED;
    }
  }
  return status;
}
