// The Debian packages made by `cpack -G DEB`: quillon (the window, quillon-cli, the helper
// library) and quillon-farm (the farm, with its Python dependencies). Their declared
// dependencies (the media libraries are loaded at run time, so nothing would find them on
// its own), their files, the version they carry, an installation the package manager
// accepts, the unpacked quillon-cli at work, and Debian's own judge, lintian.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "InstallTestSupport.h"
#include "ProgramRun.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using namespace install_testing;
using testing_support::RunProgram;

namespace {

constexpr char PackagePrefix[] = "/usr";

// A dependency is one of the comma-separated entries of a relation field (a version
// constraint may follow the name).
bool Declares(const std::string &Relations, const std::string &Package)
{
    std::istringstream entries(Relations);
    for (std::string entry; std::getline(entries, entry, ',');) {
        entry.erase(0, entry.find_first_not_of(' '));
        if (entry == Package || entry.rfind(Package + " ", 0) == 0)
            return true;
    }
    return false;
}

std::vector<std::string> RequiredPackages()
{
    std::vector<std::string> packages{"libavcodec-extra59", "libavformat59", "libavutil57", "libswscale6",
                                      "libswresample4", "libqt6core6", "libc6", "libstdc++6"};
    if (QUILLON_INSTALLS_WINDOW)
        for (const char *package : {"libqt6gui6", "libqt6widgets6", "libqt6multimedia6", "qt6-qpa-plugins",
                                    "gstreamer1.0-plugins-base", "gstreamer1.0-plugins-good", "gstreamer1.0-libav"})
            packages.push_back(package);
    return packages;
}

struct Packages {
    std::string Window, Farm;   // the .deb files; empty when cpack did not make one
    std::string Output;         // what cpack said
};

// cpack takes a while (stripping, dpkg-shlibdeps), so the packages are made once for all
// the tests a process runs. ctest runs tests in processes of their own, in parallel: each
// makes them in a folder named after its test.
const Packages &BuiltPackages()
{
    static const Packages built = [] {
        Packages made;
        const std::string folder =
            testing_support::ScratchFolder(std::string("debian_package_") +
                                           testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "/out";
        const auto packed = RunProgram({QUILLON_CPACK_COMMAND, "--config",
                                        std::string(QUILLON_BUILD_DIR) + "/CPackConfig.cmake", "-G", "DEB", "-B",
                                        folder});
        made.Output = packed.Output;
        if (packed.ExitStatus != 0)
            return made;
        for (const auto &entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("quillon-farm_", 0) == 0 && entry.path().extension() == ".deb")
                made.Farm = entry.path().string();
            else if (name.rfind("quillon_", 0) == 0 && entry.path().extension() == ".deb")
                made.Window = entry.path().string();
        }
        return made;
    }();
    return built;
}

std::string Field(const std::string &Package, const std::string &Name)
{
    const auto read = RunProgram({"dpkg-deb", "--field", Package, Name});
    EXPECT_EQ(read.ExitStatus, 0) << read.Output;
    return read.Output.substr(0, read.Output.find('\n'));
}

// The package's files, relative to the prefix.
void ExpectHolds(const std::string &Package, const std::vector<std::string> &Files,
                 const std::vector<std::string> &NotFiles)
{
    const auto contents = RunProgram({"dpkg-deb", "--contents", Package});
    ASSERT_EQ(contents.ExitStatus, 0) << contents.Output;
    const auto holds = [&contents](const std::string &File) {
        return contents.Output.find(" ." + std::string(PackagePrefix) + "/" + File + "\n") != std::string::npos;
    };
    for (const std::string &file : Files)
        EXPECT_TRUE(holds(file)) << file << " in\n" << contents.Output;
    for (const std::string &file : NotFiles)
        EXPECT_FALSE(holds(file)) << file << " in\n" << contents.Output;
}

class DebianPackages : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(BuiltPackages().Window.empty()) << "no quillon package:\n" << BuiltPackages().Output;
        ASSERT_FALSE(BuiltPackages().Farm.empty()) << "no quillon-farm package:\n" << BuiltPackages().Output;
    }
    const std::string &Window = BuiltPackages().Window;
    const std::string &Farm = BuiltPackages().Farm;
};

TEST_F(DebianPackages, TheWindowsPackageDeclaresItsDependenciesHoldsItsFilesAndRunsUnpacked)
{
    const std::string depends = Field(Window, "Depends");
    for (const std::string &required : RequiredPackages())
        EXPECT_TRUE(Declares(depends, required)) << required << " in " << depends;
    // The rarer formats' plug-ins are recommended, not required.
    if (QUILLON_INSTALLS_WINDOW) {
        const std::string recommends = Field(Window, "Recommends");
        for (const char *plugins : {"gstreamer1.0-plugins-bad", "gstreamer1.0-plugins-ugly"}) {
            EXPECT_TRUE(Declares(recommends, plugins)) << plugins << " in " << recommends;
            EXPECT_FALSE(Declares(depends, plugins)) << plugins << " in " << depends;
        }
    }
    // quillon-farm is not in it: its own package brings it with its Python dependencies.
    ExpectHolds(Window, WindowPackageFiles(), FarmPackageFiles());

    const std::string scratch = testing_support::ScratchFolder("debian_package_unpacked");   // this test's own
    const std::string root = scratch + "/root";
    const auto unpacked = RunProgram({"dpkg-deb", "--extract", Window, root});
    ASSERT_EQ(unpacked.ExitStatus, 0) << unpacked.Output;
    fs::create_directories(scratch + "/work");
    ExpectInstalledCliWorks(root + PackagePrefix, scratch + "/work");
}

TEST_F(DebianPackages, TheFarmsPackageDependsOnPythonsCeleryAndRedisAndTheSameQuillon)
{
    const std::string depends = Field(Farm, "Depends");
    for (const char *required : {"python3", "python3-celery", "python3-redis"})
        EXPECT_TRUE(Declares(depends, required)) << required << " in " << depends;
    EXPECT_TRUE(Declares(depends, "quillon (= " QUILLON_PROJECT_VERSION ")")) << depends;
    EXPECT_TRUE(Declares(Field(Farm, "Recommends"), "redis-server"));
    EXPECT_EQ(Field(Farm, "Architecture"), "all");
    ExpectHolds(Farm, FarmPackageFiles(), WindowPackageFiles());
}

TEST_F(DebianPackages, BothCarryTheProjectsVersionAndThePackageManagerInstallsThem)
{
    EXPECT_EQ(Field(Window, "Version"), QUILLON_PROJECT_VERSION);
    EXPECT_EQ(Field(Farm, "Version"), QUILLON_PROJECT_VERSION);
    // Every dependency resolves on this system.
    const auto simulated = RunProgram({"apt-get", "--simulate", "-o", "Debug::NoLocking=1", "install",
                                       fs::absolute(Window).string(), fs::absolute(Farm).string()});
    EXPECT_EQ(simulated.ExitStatus, 0) << simulated.Output;
    EXPECT_NE(simulated.Output.find("Inst quillon "), std::string::npos) << simulated.Output;
    EXPECT_NE(simulated.Output.find("Inst quillon-farm "), std::string::npos) << simulated.Output;
}

// lintian's tags, by severity letter (E: error, W: warning, I: information, ...).
std::map<char, std::vector<std::string>> LintianTags(const std::string &Package)
{
    const auto judged = RunProgram({"lintian", "--no-cfg", "--display-info", Package});
    EXPECT_TRUE(judged.Started) << judged.Output;
    std::map<char, std::vector<std::string>> tags;
    std::istringstream lines(judged.Output);
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 2 && line[1] == ':')
            tags[line[0]].push_back(line);
    return tags;
}

TEST_F(DebianPackages, LintianFindsNoErrorInEither)
{
    for (const std::string &package : {Window, Farm}) {
        SCOPED_TRACE(package);
        const auto tags = LintianTags(package);
        if (const auto errors = tags.find('E'); errors != tags.end())
            ADD_FAILURE() << "lintian errors:\n" << testing::PrintToString(errors->second);
        // The warnings are known and each has its reason (README, "Debian packages").
        if (const auto warnings = tags.find('W'); warnings != tags.end())
            std::printf("lintian warnings:\n%s\n", testing::PrintToString(warnings->second).c_str());
    }
}

} // namespace
