// The joiner of last resort for threads whose owner goes away on the thread itself.
//
// An owner freed from inside its own worker's body (a component's end event deleting the
// task whose worker delivers it) cannot join that worker: a thread cannot wait for itself,
// and a std::thread destroyed while joinable ends the process. Such a thread is handed
// here instead; the reaper's own thread joins it once its body has returned, so no thread
// is ever left unjoined or detached. At process exit the reaper joins what it still holds.
#pragma once

#include <cstddef>
#include <thread>

namespace thread_reaper {

// Takes Thread to be joined on the reaper's thread. Thread must not be the reaper's own.
void Adopt(std::thread Thread);
// Waits until every thread adopted so far has been joined.
void AwaitAll();
// How many adopted threads have been joined since the process started.
size_t JoinedCount();

} // namespace thread_reaper
