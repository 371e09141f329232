// Ctrl-C (SIGINT) and SIGTERM during a batch. The signals are blocked in every thread
// and taken by one watcher thread with sigwait, so that no work happens inside a signal
// handler: the first one calls the stop callback on the watcher thread (the batch then
// stops like the window's Stop); a second one ends the process at once.
#pragma once

#include <functional>

namespace signal_watch {

// Blocks SIGINT and SIGTERM for the calling thread and every thread it starts later.
// Call it first in main(), before any thread exists.
void BlockStopSignals();

// Starts the watcher; OnStop(signal) runs on the watcher thread for the first signal.
// Call once.
void StartWatcher(std::function<void(int Signal)> OnStop);

// The first stop signal received, 0 while none came.
int StopSignal();

} // namespace signal_watch
