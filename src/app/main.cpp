// kestrow: converts a BDF font (JIS X 0208, Unicode or single-byte) into a FONTX2 font file.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <new>

#include "app/command_line.h"
#include "app/run.h"
#include "base/standard_output.h"
#include "base/temporary_file.h"

int main(int argc, char** argv) {
  // A reader of the messages that goes away (`kestrow in out | head -1`) never stops the
  // conversion, and a file-size limit is a failed write with a message, not a silent death.
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  removeTemporaryFileOnFatalSignals();

  const CommandLine line = parseCommandLine(argc, argv);
  std::FILE* messages =
      line.action == CommandLine::Action::Convert && outputIsStandardOutput(line.outputPath) ? stderr : stdout;
  // Standard error writes each message at once; paced like standard output, a progress line a
  // glyph costs no system call a glyph.
  if (messages == stderr) std::setvbuf(stderr, nullptr, _IOFBF, BUFSIZ);
  StandardOutput out(messages, isatty(fileno(messages)) == 1);
  try {
    return runConverter(line, out);
  } catch (const std::bad_alloc&) {
    // The whole font is held in memory; a font larger than the machine's memory ends here. A
    // temporary file, if one was begun, is gone by now.
    out.print("\nout of memory\n");
    return EXIT_INPUT_OR_FONT_REFUSED;
  }
}
