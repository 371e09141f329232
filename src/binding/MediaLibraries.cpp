#include "MediaLibraries.h"

#include <array>
#include <mutex>

#include "MediaApi.h"
#include "MediaLibrary.h"

MediaFunctions ff;

namespace binding {

std::atomic<int> LogThreshold{1};

namespace {

std::mutex loadMutex;
std::atomic<bool> loaded{false};
std::string lastLoadError;

std::array<MediaLibrary *, 6> LibrariesInLoadOrder()
{
    return {&AVCodecLibrary(), &AVFormatLibrary(), &AVUtilLibrary(),
            &SwScaleLibrary(), &SwResampleLibrary(), &MyUtilLibrary()};
}

// The engine's verbosity scale of a library log level (quiet -1 ... trace 3).
int EngineLevelOf(int libraryLevel)
{
    if (libraryLevel <= AV_LOG_QUIET)
        return -1;
    if (libraryLevel <= AV_LOG_ERROR)
        return 0;
    if (libraryLevel <= AV_LOG_INFO)
        return 1;
    if (libraryLevel <= AV_LOG_DEBUG)
        return 2;
    return 3;
}

void UnloadAll()
{
    loaded = false;
    for (MediaLibrary *library : LibrariesInLoadOrder())
        library->Unload();
}

} // namespace

bool LoadMediaLibraries(const std::string &folder, bool versioned)
{
    std::lock_guard lock(loadMutex);
    if (loaded)
        return true;
    lastLoadError.clear();
    bool ok = true;
    for (MediaLibrary *library : LibrariesInLoadOrder()) {
        if (!library->Load(folder, versioned, lastLoadError)) {
            ok = false;
            break;
        }
    }
    if (!ok) {
        UnloadAll();
        return false;
    }
    loaded = true;
    LogThreshold = EngineLevelOf(ff.av_log_get_level());
    return true;
}

void UnloadMediaLibraries()
{
    std::lock_guard lock(loadMutex);
    UnloadAll();
}

bool MediaLibrariesLoaded()
{
    return loaded;
}

std::string LastLoadError()
{
    std::lock_guard lock(loadMutex);
    return lastLoadError;
}

} // namespace binding
