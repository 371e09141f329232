// Helpers for test programs that need the media libraries.
#pragma once

#include <string>

namespace testing_support {

// Folder of libmyutil.so; the libraries are loaded from there (or the system).
inline std::string CommonFolder() { return QUILLON_COMMON_DIR; }

// A fresh, empty folder under the test build tree, named after the calling test.
std::string ScratchFolder(const std::string &name);

} // namespace testing_support
