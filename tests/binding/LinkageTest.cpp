// No program or library of the project may name a media library as NEEDED: they are
// bound at run time only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "ProgramRun.h"

namespace fs = std::filesystem;

namespace {

bool IsElf(const fs::path &path)
{
    char magic[4] = {};
    std::ifstream(path, std::ios::binary).read(magic, 4);
    return magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

std::string DynamicSection(const fs::path &path)
{
    const testing_support::ProgramRun read = testing_support::RunProgram({"readelf", "-d", path.string()});
    return read.Output;
}

} // namespace

TEST(Linkage, NoBuiltFileNeedsAMediaLibrary)
{
    const std::regex mediaLibrary(R"(NEEDED.*\[lib(avcodec|avformat|avutil|swscale|swresample)\.so)");
    int checked = 0;
    for (const char *folder : {QUILLON_BIN_DIR, QUILLON_COMMON_DIR}) {
        for (const fs::directory_entry &entry : fs::directory_iterator(folder)) {
            if (!entry.is_regular_file() || !IsElf(entry.path()))
                continue;
            std::string section = DynamicSection(entry.path());
            ASSERT_NE(section.find("Dynamic section"), std::string::npos) << entry.path() << section;
            EXPECT_FALSE(std::regex_search(section, mediaLibrary)) << entry.path() << "\n" << section;
            ++checked;
        }
    }
    EXPECT_GE(checked, 2); // at least this program and libmyutil.so
}
