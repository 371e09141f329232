// Routing of the media libraries' own log output to the components' OnLog events.
//
// The libraries may log on any thread and in pieces: a line can arrive over several
// calls. The callback assembles the pieces per thread and hands every complete line to
// every live component, with the index of that component's task running on the calling
// thread (or -1).
//
// Lock order: see MediaConverter.h, the one place it is written down.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>

class TCustomMediaConverter;

// The pending, not yet complete log line of each thread.
class TLogList {
public:
    struct TLogItem {
        uint32_t ThreadID = 0;   // 0 = free
        std::string Text;
    };

    // The pending text of the thread, or empty.
    std::string PendingText(uint32_t ThreadID);
    void StorePendingText(uint32_t ThreadID, std::string Text);
    // Forgets the pending text of one thread: what a finished task left unterminated
    // must not prefix the first line of a later thread that gets the same id.
    void Forget(uint32_t ThreadID);
    // Forgets every pending text.
    void Clear();

private:
    // The item of the thread: the first item when it is free or the thread's, else the
    // thread's chained item, else a new one chained right after the first. Needs Guard.
    TLogItem &Find(uint32_t ThreadID);

    std::mutex Guard;
    TLogItem First;
    std::list<TLogItem> Chain;
};

namespace log_routing {

// Longest text (prefix, pending text and message) the callback assembles per call;
// longer text is cut.
constexpr size_t LogBufferSize = 2048;

// The process-wide pending lines.
TLogList &LogLines();

// The process-wide list of live components, guarded by ComponentListLock().
void AddComponent(TCustomMediaConverter *Component);
void RemoveComponent(TCustomMediaConverter *Component);
std::recursive_mutex &ComponentListLock();

// The callback installed with av_log_set_callback. Lines above the widest level any
// engine or component wants (TLogDemand) are not even assembled; each component then
// keeps the lines its own level (or its task's) wants.
void LogCallback(void *Context, int Level, const char *Format, va_list Arguments);

// The Linux id of the calling thread.
uint32_t CurrentThreadID();

} // namespace log_routing
