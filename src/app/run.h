// kestrow's run as the command line asks: the help, the version, or a job, its events and report
// printed as they come.
#pragma once
#include <string>

#include "app/command_line.h"
#include "base/env.h"
#include "base/message_sink.h"

// True when the output path names the open file on standard output ("-", /dev/stdout, or the
// file standard output was sent to): the font goes there, so the messages must not.
bool outputIsStandardOutput(const std::string& outputPath);

// Runs kestrow as the command line asks and returns the process exit status; every message goes
// to `out`, the files are read and written in `env`.
int runConverter(const CommandLine& line, MessageSink& out, Env& env = posixEnv());
