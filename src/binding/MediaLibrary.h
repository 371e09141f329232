// One run-time loaded library: its file, its handle and the entries bound from it.
#pragma once

#include <string>
#include <vector>

namespace binding {

// Stores a looked-up address into its slot of the table (null clears it).
struct LibraryEntry {
    const char *name;
    void (*bind)(void *address);
};

class MediaLibrary {
public:
    // `baseName` is the file name without version ("libavcodec.so"); `majorVersion` < 0
    // means the file has no versioned name.
    MediaLibrary(std::string baseName, int majorVersion, std::vector<LibraryEntry> entries);

    // The file asked for: "libavcodec.so.59" when versioned, "libavcodec.so" when plain.
    std::string FileName(bool versioned) const;
    std::string FileName() const { return FileName(versioned_); }

    // Loads the file (from `folder` when it is there, else through the system's library
    // search) and binds every entry. On failure `errorText` gets this library's message.
    bool Load(const std::string &folder, bool versioned, std::string &errorText);
    void Unload();

    bool IsBound() const { return bound_; }
    bool IsLoaded() const { return handle_ != nullptr; }
    const std::string &LastError() const { return lastError_; }
    const std::vector<LibraryEntry> &Entries() const { return entries_; }

private:
    bool OpenFile(const std::string &folder);
    bool BindEntries();
    void ClearEntries();

    std::string baseName_;
    int majorVersion_;
    std::vector<LibraryEntry> entries_;
    void *handle_ = nullptr;
    bool bound_ = false;
    bool versioned_ = true;
    std::string lastError_;
};

// The six loaders, in load order.
MediaLibrary &AVCodecLibrary();
MediaLibrary &AVFormatLibrary();
MediaLibrary &AVUtilLibrary();
MediaLibrary &SwScaleLibrary();
MediaLibrary &SwResampleLibrary();
MediaLibrary &MyUtilLibrary();

} // namespace binding
