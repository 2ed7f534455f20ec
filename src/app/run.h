// The converter's run: command line, reading the BDF input, and the closing phases.
#pragma once
#include "font/font_types.h"

// Exit statuses of a run.
constexpr int EXIT_WRITTEN = 0;
constexpr int EXIT_INPUT_OR_FONT_REFUSED = 1;
constexpr int EXIT_OUTPUT_FAILED = 255;

// Runs `kestrow <in> <out>` and returns the process exit status; every message goes to `out`.
int runConverter(int argc, const char* const* argv, MessageSink& out);
