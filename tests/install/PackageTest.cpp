// The Debian package made by `cpack -G DEB`: its declared dependencies (the media
// libraries are loaded at run time, so nothing would find them on its own), its files,
// an installation the package manager accepts, and the unpacked quillon-cli at work.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "InstallTestSupport.h"
#include "ProgramRun.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using namespace install_testing;
using testing_support::RunProgram;

namespace {

constexpr char PackagePrefix[] = "/usr";

// A dependency is one of the comma-separated entries of the Depends field (a version
// constraint may follow the name).
bool Declares(const std::string &Depends, const std::string &Package)
{
    std::istringstream entries(Depends);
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
        for (const char *package :
             {"libqt6gui6", "libqt6widgets6", "libqt6multimedia6", "qt6-qpa-plugins", "gstreamer1.0-plugins-base",
              "gstreamer1.0-plugins-good", "gstreamer1.0-plugins-bad", "gstreamer1.0-plugins-ugly",
              "gstreamer1.0-libav"})
            packages.push_back(package);
    return packages;
}

std::string BuildPackage(const std::string &Folder)
{
    const auto packed = RunProgram({QUILLON_CPACK_COMMAND, "--config", std::string(QUILLON_BUILD_DIR) + "/CPackConfig.cmake",
                                    "-G", "DEB", "-B", Folder});
    EXPECT_EQ(packed.ExitStatus, 0) << packed.Output;
    for (const auto &entry : fs::directory_iterator(Folder))
        if (entry.path().extension() == ".deb")
            return entry.path().string();
    ADD_FAILURE() << "no .deb in " << Folder << "\n" << packed.Output;
    return std::string();
}

TEST(DebianPackage, DeclaresItsDependenciesHoldsTheInstalledFilesAndRunsUnpacked)
{
    const std::string scratch = testing_support::ScratchFolder("debian_package");
    const std::string package = BuildPackage(scratch + "/out");
    ASSERT_FALSE(package.empty());

    const auto depends = RunProgram({"dpkg-deb", "--field", package, "Depends"});
    ASSERT_EQ(depends.ExitStatus, 0) << depends.Output;
    for (const std::string &required : RequiredPackages())
        EXPECT_TRUE(Declares(depends.Output.substr(0, depends.Output.find('\n')), required))
            << required << " in " << depends.Output;

    const auto contents = RunProgram({"dpkg-deb", "--contents", package});
    ASSERT_EQ(contents.ExitStatus, 0) << contents.Output;
    for (const std::string &file : InstalledFiles())
        EXPECT_NE(contents.Output.find(" ." + std::string(PackagePrefix) + "/" + file + "\n"), std::string::npos)
            << file << " in\n" << contents.Output;

    // The package manager would install it here: every dependency resolves.
    const auto simulated =
        RunProgram({"apt-get", "--simulate", "-o", "Debug::NoLocking=1", "install", fs::absolute(package).string()});
    EXPECT_EQ(simulated.ExitStatus, 0) << simulated.Output;
    EXPECT_NE(simulated.Output.find("Inst quillon "), std::string::npos) << simulated.Output;

    const std::string root = scratch + "/root";
    const auto unpacked = RunProgram({"dpkg-deb", "--extract", package, root});
    ASSERT_EQ(unpacked.ExitStatus, 0) << unpacked.Output;
    fs::create_directories(scratch + "/work");
    ExpectInstalledCliWorks(root + PackagePrefix, scratch + "/work");
}

} // namespace
