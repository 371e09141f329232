/*
 * Builds the lists of files an installation should hold, relative to its prefix, from the
 * configured install folders, and checks an installed quillon-cli by running it.
 * WindowPackageFiles adds the window's files only when QUILLON_INSTALLS_WINDOW is set;
 * FarmPackageFiles adds every .py module found in the farm package's source folder; InstalledFiles
 * joins the two lists. ExpectInstalledCliWorks runs the CLI in order: a library check, a profile
 * listing, a conversion of a generated clip, and a second library check with the library folder
 * renamed away and then restored.
 */
#include "InstallTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Discoverer.h"
#include "MediaFixtures.h"
#include "ProgramRun.h"

namespace fs = std::filesystem;
using testing_support::RunProgram;

namespace install_testing {

namespace {

// The number of non-empty lines that --list-profiles must print.
constexpr int ProfileCount = 53;

// Blank lines are not counted, so for example "a\n\nb\n" gives 2.
int LineCount(const std::string &Text)
{
    std::istringstream lines(Text);
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        count += !line.empty();
    return count;
}

} // namespace

std::string DesktopEntryPath()
{
    return std::string(QUILLON_INSTALL_DATA_DIR) + "/applications/" + QUILLON_DESKTOP_ID + ".desktop";
}

std::string MetainfoPath()
{
    return std::string(QUILLON_INSTALL_DATA_DIR) + "/metainfo/" + QUILLON_DESKTOP_ID + ".metainfo.xml";
}

std::string IconPath()
{
    return std::string(QUILLON_INSTALL_DATA_DIR) + "/icons/hicolor/scalable/apps/" + QUILLON_DESKTOP_ID + ".svg";
}

std::vector<std::string> WindowPackageFiles()
{
    std::vector<std::string> files{std::string(QUILLON_INSTALL_BIN_DIR) + "/quillon-cli",
                                   std::string(QUILLON_INSTALL_LIBRARY_DIR) + "/libmyutil.so",
                                   std::string(QUILLON_INSTALL_MAN_DIR) + "/man1/quillon-cli.1.gz",
                                   std::string(QUILLON_INSTALL_HELP_DIR) + "/translations/quillon_de.qm",
                                   std::string(QUILLON_INSTALL_DATA_DIR) + "/doc/quillon/copyright",
                                   std::string(QUILLON_INSTALL_DATA_DIR) + "/doc/quillon/changelog.gz"};
    // The window program, its manual, help, desktop entry, metainfo and icon are expected only in
    // builds that install the window.
    if (QUILLON_INSTALLS_WINDOW) {
        files.push_back(std::string(QUILLON_INSTALL_BIN_DIR) + "/quillon");
        files.push_back(std::string(QUILLON_INSTALL_MAN_DIR) + "/man1/quillon.1.gz");
        files.push_back(std::string(QUILLON_INSTALL_HELP_DIR) + "/help.html");
        files.push_back(DesktopEntryPath());
        files.push_back(MetainfoPath());
        files.push_back(IconPath());
    }
    return files;
}

std::vector<std::string> FarmPackageFiles()
{
    // Its command beside the programs, its Python package in lib/quillon-farm.
    std::vector<std::string> files{std::string(QUILLON_INSTALL_BIN_DIR) + "/quillon-farm",
                                   std::string(QUILLON_INSTALL_MAN_DIR) + "/man1/quillon-farm.1.gz",
                                   std::string(QUILLON_INSTALL_DATA_DIR) + "/doc/quillon-farm/copyright",
                                   std::string(QUILLON_INSTALL_DATA_DIR) + "/doc/quillon-farm/changelog.gz",
                                   "lib/systemd/system/quillon-farm-worker.service",
                                   std::string(QUILLON_INSTALL_DATA_DIR) + "/quillon-farm/redis-quillon-farm.conf"};
    // Each .py file in the source folder is expected under lib/quillon-farm/quillon_farm, and
    // other files are not; directory order is unspecified, and the tree test compares these paths
    // through a std::set.
    for (const auto &entry : std::filesystem::directory_iterator(QUILLON_FARM_PACKAGE_SOURCE))
        if (entry.path().extension() == ".py")
            files.push_back("lib/quillon-farm/quillon_farm/" + entry.path().filename().string());
    return files;
}

std::vector<std::string> InstalledFiles()
{
    std::vector<std::string> files = WindowPackageFiles();
    for (const std::string &file : FarmPackageFiles())
        files.push_back(file);
    return files;
}

std::string ReadFile(const std::string &Path)
{
    std::ifstream in(Path);
    // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void ExpectInstalledCliWorks(const std::string &Prefix, const std::string &Scratch)
{
    const std::string cli = Prefix + "/" + QUILLON_INSTALL_BIN_DIR + "/quillon-cli";
    const auto checked = RunProgram({cli, "--check-libraries"});
    EXPECT_EQ(checked.ExitStatus, 0) << checked.Output;
    EXPECT_NE(checked.Output.find("Media libraries bound."), std::string::npos) << checked.Output;

    const auto listed = RunProgram({cli, "--list-profiles"});
    EXPECT_EQ(listed.ExitStatus, 0) << listed.Output;
    EXPECT_EQ(LineCount(listed.Output), ProfileCount) << listed.Output;

    testing_support::ClipSpec recipe = testing_support::Mpeg4Mp3Clip();
    recipe.Seconds = 0.5;
    // MakeClip returns an empty string on success, and otherwise its message is what the assertion
    // shows.
    ASSERT_EQ(testing_support::MakeClip(Scratch + "/clip.avi", recipe), "");
    // With -o Scratch, the clip.avi input must come out as Scratch/clip.mp4, which must hold
    // exactly one video stream and one audio stream.
    const auto converted =
        RunProgram({cli, "--profile", "MP4 - MPEG4 Video (*.mp4)", "-o", Scratch, Scratch + "/clip.avi"});
    EXPECT_EQ(converted.ExitStatus, 0) << converted.Output;
    const testing_support::Discovery found = testing_support::Discover(Scratch + "/clip.mp4");
    EXPECT_TRUE(found.Ok) << found.Error << "\n" << found.Output;
    EXPECT_EQ(found.Count("video"), 1) << found.Output;
    EXPECT_EQ(found.Count("audio"), 1) << found.Output;

    // Without the tree's own helper library the program must fail to bind: it was that
    // copy it found, not one from somewhere else.
    const fs::path library = fs::path(Prefix) / QUILLON_INSTALL_LIBRARY_DIR;
    const fs::path away = library.string() + ".away";
    fs::rename(library, away);
    const auto missing = RunProgram({cli, "--check-libraries"});
    fs::rename(away, library);
    EXPECT_EQ(missing.ExitStatus, 3) << missing.Output;
    EXPECT_NE(missing.Output.find("libmyutil.so"), std::string::npos) << missing.Output;
}

} // namespace install_testing
