#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "MediaFixtures.h"

namespace testing_support {

// Written under a temporary name and renamed, so test processes running at the same
// time never see half a file.
std::string SharedClip(const std::string &Folder, const std::string &Name, const ClipSpec &Recipe)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(QUILLON_TEST_BINARY_DIR) / "scratch" / Folder;
    fs::create_directories(folder);
    const fs::path path = folder / Name;
    if (fs::exists(path))
        return path.string();
    const std::string partial = path.string() + ".part" + std::to_string(::getpid()) + path.extension().string();
    const std::string error = MakeClip(partial, Recipe);
    if (!error.empty())
        ADD_FAILURE() << "fixture " << path << ": " << error;
    else
        fs::rename(partial, path);
    return path.string();
}

} // namespace testing_support
