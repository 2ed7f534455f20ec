// A helper thread that never takes a signal.
#include "base/helper_thread.h"

#include <signal.h>

#include <new>
#include <system_error>
#include <utility>

bool startHelperThread(std::thread& thread, std::function<void()> work) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  (void)thread;
  (void)work;
  return false;
#else
  // On one processor the threads would only take turns.
  if (std::thread::hardware_concurrency() < 2) return false;
  // A new thread starts with its creator's signal mask: blocked here around its start, the
  // signals are blocked in it from its first instruction.
  sigset_t all, old;
  sigfillset(&all);
  if (pthread_sigmask(SIG_SETMASK, &all, &old) != 0) return false;
  bool started = true;
  try {
    thread = std::thread(std::move(work));
  } catch (const std::system_error&) {
    started = false;  // a limit on processes or threads
  } catch (const std::bad_alloc&) {
    started = false;
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return started;
#endif
}
