// kestrow's command line run in the test's own process on files in memory: what a test of the
// converter's rules needs (the words, the status, the files), without a folder or a process.
// What only a process shows (which stream the words go to, signals, links) is tested by spawning
// the binary instead.
#pragma once
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/run.h"
#include "base/env.h"
#include "test_support.h"

struct InMemoryRun {
  int status = -1;
  std::string out;  // every word kestrow printed, in order
};

// `kestrow ARGS...` with the files of `env`, which holds the files the run wrote afterwards.
inline InMemoryRun runKestrowInMemory(const std::vector<std::string>& args, MemoryEnv& env) {
  std::vector<const char*> argv{"kestrow"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  StringSink out;
  InMemoryRun run;
  run.status = runConverter(parseCommandLine(static_cast<int>(argv.size()), argv.data()), out, env);
  run.out = out.text();
  return run;
}

// A file of `env` as a string, "" when there is none.
inline std::string memoryFile(const MemoryEnv& env, const std::string& path) {
  const std::vector<std::uint8_t>* bytes = env.file(path);
  return bytes == nullptr ? "" : std::string(bytes->begin(), bytes->end());
}

inline void addMemoryFile(MemoryEnv& env, const std::string& path, const std::string& bytes) {
  env.addFile(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}
