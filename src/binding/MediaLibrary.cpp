/*
 * Opens one library with dlopen and fills its entries' slots through dlsym, nulling them again on
 * failure or unload. Load skips opening when a handle is held and skips binding when already
 * bound, so a retry after a failed bind reuses the open handle.
 */
#include "MediaLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

namespace binding {

namespace {

std::string DynamicLinkerMessage()
{
    const char *message = dlerror();
    return message ? message : "unknown error";
}

std::string Format(const char *pattern, const std::string &a, const std::string &b)
{
    // The first call measures the text and the second writes it. Passing size plus one covers the
    // terminator that std::string keeps after its data.
    int size = std::snprintf(nullptr, 0, pattern, a.c_str(), b.c_str());
    std::string text(static_cast<size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, a.c_str(), b.c_str());
    return text;
}

std::string Format(const char *pattern, const std::string &a, const std::string &b,
                   const std::string &c)
{
    int size = std::snprintf(nullptr, 0, pattern, a.c_str(), b.c_str(), c.c_str());
    std::string text(static_cast<size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, a.c_str(), b.c_str(), c.c_str());
    return text;
}

} // namespace

MediaLibrary::MediaLibrary(std::string baseName, int majorVersion, std::vector<LibraryEntry> entries)
    : baseName_(std::move(baseName)), majorVersion_(majorVersion), entries_(std::move(entries))
{
}

std::string MediaLibrary::FileName(bool versioned) const
{
    if (versioned && majorVersion_ >= 0)
        return baseName_ + "." + std::to_string(majorVersion_);
    return baseName_;
}

bool MediaLibrary::Load(const std::string &folder, bool versioned, std::string &errorText)
{
    // Set before any FileName() call, which reads it to choose the versioned or plain name.
    versioned_ = versioned;
    lastError_.clear();
    bool loaded = (handle_ != nullptr || OpenFile(folder)) && (bound_ || BindEntries());
    if (!loaded)
        errorText = lastError_;
    return loaded;
}

// Loads by full path from the folder when the file is there; otherwise by bare name, so
// that the system's libraries serve. The process's current directory and PATH are never
// touched: conversions run on other threads.
bool MediaLibrary::OpenFile(const std::string &folder)
{
    const std::string file = FileName();
    std::string path = file;
    if (!folder.empty()) {
        // With folder "/opt/q" and versioned, this tries "/opt/q/libavcodec.so.59"; if that file
        // is missing, the bare name is used.
        std::string inFolder = folder.back() == '/' ? folder + file : folder + "/" + file;
        if (access(inFolder.c_str(), F_OK) == 0)
            path = inFolder;
    }
    // Clears any earlier message, so DynamicLinkerMessage reports this call's.
    dlerror();
    // RTLD_NOW resolves all symbols now, so an unmet dependency fails here rather than at a later
    // call.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        lastError_ = Format("Load libraray %s error: %s", file, DynamicLinkerMessage());
        return false;
    }
    return true;
}

bool MediaLibrary::BindEntries()
{
    for (const LibraryEntry &entry : entries_) {
        dlerror();
        void *address = dlsym(handle_, entry.name);
        if (address == nullptr) {
            lastError_ = Format("Load function %s@%s error: %s", entry.name, FileName(),
                                DynamicLinkerMessage());
            // Also nulls the slots bound earlier in this loop.
            ClearEntries();
            return false;
        }
        entry.bind(address);
    }
    bound_ = true;
    return true;
}

void MediaLibrary::ClearEntries()
{
    for (const LibraryEntry &entry : entries_)
        entry.bind(nullptr);
}

void MediaLibrary::Unload()
{
    if (handle_ != nullptr) {
        // Slots are nulled before closing, so no pointer in ff outlives the mapping it points
        // into.
        ClearEntries();
        dlclose(handle_);
        handle_ = nullptr;
    }
    bound_ = false;
}

} // namespace binding
