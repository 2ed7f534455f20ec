// Starting a second thread for work that only speeds a run up: where none can be had, the caller
// does the work on its own thread.
#pragma once
#include <functional>
#include <thread>

// Starts `work` on `thread` when the machine has a second processor and a thread can be started
// (not under a limit on processes, not in a build without threads such as WebAssembly's); else
// returns false and `work` is not run. The thread runs with every signal blocked: the stop
// signals' handler always runs on the thread that blocks them around its file's changes.
bool startHelperThread(std::thread& thread, std::function<void()> work);
