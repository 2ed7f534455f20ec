// kestrow-dump's run: check a FONTX2 file, print its header and blocks, draw glyphs or a PNG.
#pragma once
#include <string>

#include "base/message_sink.h"
#include "dump/dump_command_line.h"
#include "fontx/fontx_reader.h"

// Exit statuses of kestrow-dump.
constexpr int DUMP_OK = 0;
constexpr int DUMP_CHECK_FAILED = 1;  // a failed check, an unreadable file, an absent code, no PNG
constexpr int DUMP_USAGE = 2;

// True when what is asked for goes to standard output as data (a C header, a PNG sent there), so
// that every message must go elsewhere.
bool writesDataToStandardOutput(const DumpCommandLine& line);

// Runs `kestrow-dump` as the command line asks and returns the exit status. The C header goes to
// `data`, every other text to `out`.
int runDump(DumpCommandLine line, MessageSink& data, MessageSink& out);

// What a device may trip on in `font` (a cell above 32x32, a file above 1 MiB, bits in the rows'
// padding, blocks that overlap or are out of order): the "note: " lines of the check, each ended
// by a newline; empty when there is none.
std::string deviceNotes(const FontxContents& font);
