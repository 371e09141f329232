/*
 * Loads the six libraries as one unit under a mutex, so the shared table ff is either fully bound
 * or all null.
 */
#include "MediaLibraries.h"

#include <array>
#include <atomic>
#include <mutex>

#include "MediaApi.h"
#include "MediaLibrary.h"

// This is the one definition of the table that MediaApi.h declares extern.
MediaFunctions ff;

namespace binding {

namespace {

std::mutex loadMutex;
// Atomic so that MediaLibrariesLoaded can read it without taking the mutex.
std::atomic<bool> loaded{false};
std::string lastLoadError;

std::array<MediaLibrary *, 6> LibrariesInLoadOrder()
{
    return {&AVCodecLibrary(), &AVFormatLibrary(), &AVUtilLibrary(),
            &SwScaleLibrary(), &SwResampleLibrary(), &MyUtilLibrary()};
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
    // An earlier success stands, so a later call with another folder loads nothing.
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
        // Unloads all six libraries, including any never reached; Unload does nothing to a library
        // without a handle.
        UnloadAll();
        return false;
    }
    loaded = true;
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
