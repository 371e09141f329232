// Loading all media libraries at once: all of them or none.
#pragma once

#include <string>

namespace binding {

// Loads and binds libavcodec, libavformat, libavutil, libswscale, libswresample and
// libmyutil in this order from `folder` (or the system's library search). The first
// failure stops the attempt and unloads the libraries that did load. True when all are
// (or already were) loaded.
bool LoadMediaLibraries(const std::string &folder, bool versioned = true);
void UnloadMediaLibraries();
bool MediaLibrariesLoaded();
std::string LastLoadError();

} // namespace binding
