// kestrow-dump's run: check a FONTX2 file, print its header and blocks, draw glyphs or a PNG.
#pragma once
#include "base/message_sink.h"

// Exit statuses of kestrow-dump.
constexpr int DUMP_OK = 0;
constexpr int DUMP_CHECK_FAILED = 1;  // a failed check, an unreadable file, an absent code, no PNG
constexpr int DUMP_USAGE = 2;

// Runs `kestrow-dump` with its arguments and returns the exit status; all text goes to `out`.
int runDump(int argc, const char* const* argv, MessageSink& out);
