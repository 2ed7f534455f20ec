// The stop signals and the one temporary file they remove: the part of file replacement that a
// signal handler sees. Only file_replacement.cpp uses it.
#pragma once
#include <signal.h>

#include <string>

// Sets the handler on each stop signal that is not ignored (removeTemporaryFileOnStopSignals()).
void handleStopSignals();

// Blocks the stop signals for its lifetime, so that the temporary file and the handler's record
// of it change together.
class StopSignalsBlocked {
 public:
  StopSignalsBlocked();
  ~StopSignalsBlocked();
  StopSignalsBlocked(const StopSignalsBlocked&) = delete;
  StopSignalsBlocked& operator=(const StopSignalsBlocked&) = delete;

  // A stop signal came while blocked that the process neither ignores nor had blocked itself:
  // it is delivered when the block ends.
  bool stopSignalPending() const;

 private:
  sigset_t old_;
};

// With the stop signals blocked: `path` is the file a stop signal removes, from now on. A path
// too long for the handler's record is not armed; it is still removed on every other way out.
void armTemporaryFile(const std::string& path);
// With the stop signals blocked: no file is to be removed any more. `renamedIntoPlace` says the
// file is where it belongs, so a stop signal lets the program complete.
void disarmTemporaryFile(bool renamedIntoPlace);
