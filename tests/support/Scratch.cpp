/*
 * Gives each test a fresh, empty folder under the build tree's scratch folder, first deleting
 * anything a previous run left there.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>


namespace testing_support {

std::string ScratchFolder(const std::string &name)
{
    std::filesystem::path folder = std::filesystem::path(QUILLON_TEST_BINARY_DIR) / "scratch" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

} // namespace testing_support

