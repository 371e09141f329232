/*
 * Collects the media libraries' log output, which can arrive a fragment at a time on any thread,
 * into whole lines and hands each line to every registered component. LogCallback keeps each
 * thread's unfinished tail in the process-wide TLogList between calls and prefixes a fresh line
 * with the logging context's name. The component list is held under its recursive lock for the
 * whole call, so RemoveComponent waits until a line being delivered has reached every component.
 */
#include "LogRouting.h"

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "MediaApi.h"
#include "MediaConverter.h"
#include "LogLevels.h"

// ------------------------------------------------------------------------------ TLogList

TLogList::TLogItem &TLogList::Find(uint32_t ThreadID)
{
    // A ThreadID of 0 marks First as free, so the first thread to log claims it without touching
    // Chain; Forget only clears text, so a claimed item keeps its thread id until Clear.
    if (First.ThreadID == 0 || First.ThreadID == ThreadID) {
        First.ThreadID = ThreadID;
        return First;
    }
    for (TLogItem &item : Chain)
        if (item.ThreadID == ThreadID)
            return item;
    return *Chain.insert(Chain.begin(), TLogItem{ThreadID, std::string()});
}

std::string TLogList::PendingText(uint32_t ThreadID)
{
    std::lock_guard lock(Guard);
    return Find(ThreadID).Text;
}

void TLogList::StorePendingText(uint32_t ThreadID, std::string Text)
{
    std::lock_guard lock(Guard);
    Find(ThreadID).Text = std::move(Text);
}

void TLogList::Forget(uint32_t ThreadID)
{
    std::lock_guard lock(Guard);
    if (First.ThreadID == ThreadID) {
        First.Text.clear();
        return;
    }
    for (TLogItem &item : Chain)
        if (item.ThreadID == ThreadID)
            item.Text.clear();
}

void TLogList::Clear()
{
    std::lock_guard lock(Guard);
    First = TLogItem();
    Chain.clear();
}

namespace log_routing {

namespace {

std::vector<TCustomMediaConverter *> &Components()
{
    // Never destroyed: components may outlive static destruction order.
    static auto *components = new std::vector<TCustomMediaConverter *>();
    return *components;
}

// Writes "[name @ ADDRESS]" for a library context whose first field is its class.
size_t WriteContextPrefix(char *Buffer, size_t Size, void *Context)
{
    // The context's first field is read as a pointer to its AVClass; a null class gives no prefix.
    const AVClass *description = *static_cast<const AVClass *const *>(Context);
    if (!description)
        return 0;
    const char *name = description->item_name ? description->item_name(Context) : description->class_name;
    int written = std::snprintf(Buffer, Size, "[%s @ %08" PRIXPTR "]", name ? name : "",
                                reinterpret_cast<uintptr_t>(description));
    // snprintf returns the length it wanted, so a prefix longer than the buffer counts as Size -
    // 1, the bytes actually kept.
    return written < 0 ? 0 : std::min(static_cast<size_t>(written), Size - 1);
}

size_t CopyPending(char *Buffer, size_t Size, const std::string &Pending)
{
    // Clamped so Buffer keeps room for its terminator; a pending text of LogBufferSize characters
    // fills the buffer exactly.
    size_t length = std::min(Pending.size(), Size - 1);
    std::copy_n(Pending.data(), length, Buffer);
    Buffer[length] = '\0';
    return length;
}

void DeliverLine(uint32_t ThreadID, int Level, const std::string &Line)
{
    for (TCustomMediaConverter *component : Components())
        component->RouteLibraryLine(ThreadID, Level, Line);
}

} // namespace

TLogList &LogLines()
{
    static auto *lines = new TLogList();
    return *lines;
}

std::recursive_mutex &ComponentListLock()
{
    static auto *lock = new std::recursive_mutex();
    return *lock;
}

void AddComponent(TCustomMediaConverter *Component)
{
    std::lock_guard lock(ComponentListLock());
    Components().push_back(Component);
}

void RemoveComponent(TCustomMediaConverter *Component)
{
    std::lock_guard lock(ComponentListLock());
    auto &components = Components();
    components.erase(std::remove(components.begin(), components.end(), Component), components.end());
}

uint32_t CurrentThreadID()
{
    return static_cast<uint32_t>(gettid());
}

void LogCallback(void *Context, int Level, const char *Format, va_list Arguments)
{
    if (Level >= 0)
        Level &= 0xff;   // the bits above carry a colour hint
    TEngineLogLevel level = engine_log::LevelOfLibrary(Level);
    if (level > TLogDemand::Widest())
        return;

    // Taken before the pending list's own guard (inside PendingText) and held through delivery, so
    // every line of this call reaches the same set of components.
    std::lock_guard listLock(ComponentListLock());
    uint32_t threadID = CurrentThreadID();
    std::string pending = LogLines().PendingText(threadID);

    // The extra byte holds the terminator after LogBufferSize characters of text.
    char buffer[LogBufferSize + 1] = {};
    size_t used = 0;
    // Only a new line gets the context prefix; a continued line already carries it in its pending
    // text.
    if (Context && pending.empty())
        used = WriteContextPrefix(buffer, sizeof buffer, Context);
    else if (!pending.empty())
        used = CopyPending(buffer, sizeof buffer, pending);
    int wanted = std::vsnprintf(buffer + used, sizeof buffer - used, Format, Arguments);
    // A message that did not fit is cut at the buffer's end, and what was kept of its
    // last line is delivered as a line of its own: keeping it pending would leave a full
    // buffer that no later message of this thread could complete.
    bool cut = wanted < 0 || used + static_cast<size_t>(wanted) > LogBufferSize;

    std::string text(buffer);
    size_t start = 0;
    // Example: pending "abc" and message "de\nfg" give text "abcde\nfg": "abcde" is delivered and
    // "fg" stays pending for the thread's next call.
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        DeliverLine(threadID, level, text.substr(start, end - start));
        start = end + 1;
    }
    std::string rest = text.substr(start);
    if (cut && !rest.empty()) {
        DeliverLine(threadID, level, rest);
        rest.clear();
    }
    // An empty rest clears the thread's pending text, so its next call starts a new line with a
    // prefix again.
    LogLines().StorePendingText(threadID, std::move(rest));
}

} // namespace log_routing
