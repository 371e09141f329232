#include "HookModules.h"

#include <dlfcn.h>

#include <mutex>
#include <new>
#include <utility>

#include "MediaApi.h"

namespace FrameHook {

namespace {

// Modules are loaded once per process and never unloaded: a module may have started
// threads or registered callbacks that outlive the engine that loaded it.
struct TModuleCache {
    std::mutex Lock;
    std::vector<std::pair<std::string, void *>> Modules;
};

TModuleCache &ModuleCache()
{
    static TModuleCache cache;
    return cache;
}

// The module file is handed to dlopen as it was written. A name with a folder part is
// opened from that folder (relative to the current directory when the folder is
// relative); a bare name goes through the system's library search. The module's own
// dependencies are then found by the usual rules (its RUNPATH, e.g. $ORIGIN, then the
// system paths), so the process's current directory and PATH, shared by every
// conversion thread, are never changed to load a module.
void *LoadModule(const std::string &FileName)
{
    TModuleCache &cache = ModuleCache();
    std::lock_guard<std::mutex> guard(cache.Lock);
    // File names on this system are case-sensitive, so they are compared exactly.
    for (const auto &[name, handle] : cache.Modules)
        if (name == FileName)
            return handle;
    void *handle = dlopen(FileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *reason = dlerror();
        ff.av_log(nullptr, AV_LOG_ERROR, "%s\n", reason ? reason : FileName.c_str());
        return nullptr;
    }
    cache.Modules.emplace_back(FileName, handle);
    return handle;
}

template <typename Function>
Function EntryPoint(void *Module, const char *Name)
{
    return reinterpret_cast<Function>(dlsym(Module, Name));
}

void KeepWords(THookEntry &Entry, int ArgCount, char *ArgVector[])
{
    Entry.Words.assign(ArgVector, ArgVector + ArgCount);
    Entry.ArgVector.assign(MaxHookWords + 1, nullptr);
    for (int i = 0; i < ArgCount; ++i)
        Entry.ArgVector[i] = Entry.Words[i].data();
}

} // namespace

std::vector<std::string> SplitHookCommand(const std::string &Text)
{
    const char separator = Text.find('|') != std::string::npos ? '|' : ' ';
    std::vector<std::string> words;
    size_t start = 0;
    while (start < Text.size() && static_cast<int>(words.size()) < MaxHookWords) {
        size_t end = Text.find(separator, start);
        if (end == std::string::npos)
            end = Text.size();
        if (end > start)
            words.push_back(Text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

int AddFrameHook(THookList &List, int ArgCount, char *ArgVector[])
{
    if (ArgCount < 1 || !ArgVector || !ArgVector[0])
        return -2;
    ArgCount = ArgCount > MaxHookWords ? MaxHookWords : ArgCount;
    void *module = LoadModule(ArgVector[0]);
    if (!module)
        return -1;

    std::unique_ptr<THookEntry> entry(new (std::nothrow) THookEntry);
    if (!entry)
        return -12;
    entry->Configure = EntryPoint<FrameHookConfigureFunction>(module, "Configure");
    entry->Process = EntryPoint<FrameHookProcessFunction>(module, "Process");
    entry->Release = EntryPoint<FrameHookReleaseFunction>(module, "Release");
    if (!entry->Process) {
        ff.av_log(nullptr, AV_LOG_ERROR, "Failed to find Process entrypoint in %s\n", ArgVector[0]);
        return -2;
    }
    if (!entry->Configure && ArgCount > 1) {
        ff.av_log(nullptr, AV_LOG_ERROR, "Failed to find Configure entrypoint in %s\n", ArgVector[0]);
        return -2;
    }
    try {
        KeepWords(*entry, ArgCount, ArgVector);
        if (entry->Configure &&
            entry->Configure(&entry->Context, ArgCount, entry->ArgVector.data(), MaxHookWords) != 0) {
            ff.av_log(nullptr, AV_LOG_ERROR, "Failed to Configure %s\n", ArgVector[0]);
            return -22;
        }
        List.push_back(std::move(entry));
    } catch (const std::bad_alloc &) {
        return -12;
    }
    return 0;
}

void ProcessFrameHooks(THookList &List, HookPicture *Picture, int PixelFormat, int Width, int Height, int64_t Pts)
{
    for (const auto &entry : List)
        entry->Process(entry->Context, Picture, PixelFormat, Width, Height, Pts);
}

void ReleaseFrameHooks(THookList &List)
{
    for (const auto &entry : List)
        if (entry->Release)
            entry->Release(entry->Context);
    List.clear();
}

} // namespace FrameHook
