// The stop signals' handler: removes the temporary file being written, then ends the process as
// the signal would have.
#include "base/stop_signals.h"

#include <limits.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the handler knows. Written only while the stop signals are blocked.
char pathToRemove[PATH_MAX];
volatile sig_atomic_t pathArmed = 0;
volatile sig_atomic_t fileInPlace = 0;  // a file was renamed into place, and none begun since

void onStopSignal(int signalNumber) {
  if (pathArmed) {
    ::unlink(pathToRemove);
  } else if (fileInPlace) {
    return;  // the rename has been done: the run completes and says so
  }
  // The signal is blocked while its handler runs: raised again with the default action, it
  // ends the process as soon as the handler returns.
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

}  // namespace

void handleStopSignals() {
  for (int s : STOP_SIGNALS) {
    struct sigaction current {};
    if (sigaction(s, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int other : STOP_SIGNALS) sigaddset(&action.sa_mask, other);
    sigaction(s, &action, nullptr);
  }
}

StopSignalsBlocked::StopSignalsBlocked() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : STOP_SIGNALS) sigaddset(&set, s);
  sigprocmask(SIG_BLOCK, &set, &old_);
}

StopSignalsBlocked::~StopSignalsBlocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

bool StopSignalsBlocked::stopSignalPending() const {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (int s : STOP_SIGNALS) {
    if (!sigismember(&pending, s) || sigismember(&old_, s)) continue;
    // A blocked signal stays pending even when it is ignored.
    struct sigaction current {};
    if (sigaction(s, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) return true;
  }
  return false;
}

void armTemporaryFile(const std::string& path) {
  fileInPlace = 0;
  if (path.size() >= sizeof pathToRemove) return;
  std::memcpy(pathToRemove, path.c_str(), path.size() + 1);
  pathArmed = 1;
}

void disarmTemporaryFile(bool renamedIntoPlace) {
  pathArmed = 0;
  fileInPlace = renamedIntoPlace ? 1 : 0;
}
