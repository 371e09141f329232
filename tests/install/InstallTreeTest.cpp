// `cmake --install` with DESTDIR under two prefixes: the tree it writes, the desktop files
// judged by the desktop's own validators, and the installed quillon-cli at work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>

#include "InstallTestSupport.h"
#include "ProgramRun.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using namespace install_testing;
using testing_support::RunProgram;

namespace {

// One parameter of the suite: Case names the instance in test names, and Prefix is passed to cmake
// --install.
struct InstallCase {
    const char *Case;
    const char *Prefix;
};

// gtest calls PrintTo to show the parameter in its messages; here it shows only the prefix.
void PrintTo(const InstallCase &Install, std::ostream *Out)
{
    *Out << "prefix " << Install.Prefix;
}

// Each test installs the build under its own staging root; Install sets Root, and tests walk the
// tree from it.
class InstalledTree : public testing::TestWithParam<InstallCase> {
protected:
    // Installs into a fresh staging folder of this test's own; the prefix inside it.
    std::string Install()
    {
        // env sets DESTDIR for cmake only, so files land under Root followed by the prefix, for
        // example <scratch>/root/opt/quillon.
        Root = OwnScratch() + "/root";
        const auto installed = RunProgram({"env", "DESTDIR=" + Root, QUILLON_CMAKE_COMMAND, "--install",
                                           QUILLON_BUILD_DIR, "--prefix", GetParam().Prefix});
        EXPECT_EQ(installed.ExitStatus, 0) << installed.Output;
        // Each prefix begins with "/", so plain concatenation gives a path.
        return Root + GetParam().Prefix;
    }
    // Tests run in parallel processes: each gets a folder named after itself.
    static std::string OwnScratch()
    {
        const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("install_") + test->name();
        // Parameterized test names contain "/", as in "FarmCommandFindsItsPackage/Usr", which
        // becomes "install_FarmCommandFindsItsPackage_Usr" so it makes one folder name.
        std::replace(name.begin(), name.end(), '/', '_');
        return testing_support::ScratchFolder(name);
    }
    std::string Root;
};

// Every non-directory under Root must be one of the expected paths, so a missing file, an extra
// file or a file outside the prefix makes the two sets differ.
TEST_P(InstalledTree, HoldsTheProgramsTheirLibraryHelpAndDesktopFilesUnderThePrefixOnly)
{
    const std::string prefix = Install();
    std::set<std::string> expected;
    for (const std::string &file : InstalledFiles())
        expected.insert(prefix + "/" + file);
    std::set<std::string> found;
    for (const auto &entry : fs::recursive_directory_iterator(Root))
        if (!entry.is_directory())
            found.insert(entry.path().string());
    EXPECT_EQ(found, expected);

    // The executables' folder holds the programs only: no folder of libraries in bin/.
    for (const auto &entry : fs::directory_iterator(prefix + "/" + QUILLON_INSTALL_BIN_DIR)) {
        // Every entry in the bin folder must be a regular file without an extension.
        EXPECT_TRUE(entry.is_regular_file()) << entry.path();
        EXPECT_EQ(entry.path().extension(), "") << entry.path();
    }
}

TEST_P(InstalledTree, CliFindsItsHelperLibraryAndConverts)
{
    const std::string prefix = Install();
    // The work folder sits beside root in the test's scratch, outside the installed tree, so
    // converted files never enter it.
    const std::string work = Root + "/../work";
    fs::create_directories(work);
    ExpectInstalledCliWorks(prefix, work);
}

TEST_P(InstalledTree, FarmCommandFindsItsPackage)
{
    const std::string prefix = Install();
    // A --help output that mentions "submit" shows that the command started and found its package.
    const auto help = RunProgram({prefix + "/" + QUILLON_INSTALL_BIN_DIR + "/quillon-farm", "--help"});
    EXPECT_EQ(help.ExitStatus, 0) << help.Output;
    EXPECT_NE(help.Output.find("submit"), std::string::npos) << help.Output;
}

TEST_P(InstalledTree, DesktopEntryAndAppStreamDataPassTheirValidators)
{
    // Builds without the window install no desktop entry or metainfo, so there is nothing to
    // validate.
    if (!QUILLON_INSTALLS_WINDOW)
        GTEST_SKIP() << "built without the window";
    const std::string prefix = Install();
    const auto entry = RunProgram({"desktop-file-validate", prefix + "/" + DesktopEntryPath()});
    // Started is false when the validator could not be run; the ASSERT stops there instead of
    // reading an exit status.
    ASSERT_TRUE(entry.Started) << entry.Output;
    EXPECT_EQ(entry.ExitStatus, 0) << entry.Output;
    // Any "error" or "warning" in the output fails the test, even with exit status 0.
    EXPECT_EQ(entry.Output.find("error"), std::string::npos) << entry.Output;
    EXPECT_EQ(entry.Output.find("warning"), std::string::npos) << entry.Output;

    const auto metainfo = RunProgram({"appstreamcli", "validate", "--no-net", prefix + "/" + MetainfoPath()});
    ASSERT_TRUE(metainfo.Started) << metainfo.Output;
    EXPECT_EQ(metainfo.ExitStatus, 0) << metainfo.Output;
}

TEST_P(InstalledTree, DesktopEntryOpensVideoAndAudioFilesAndNamesTheInstalledIcon)
{
    if (!QUILLON_INSTALLS_WINDOW)
        GTEST_SKIP() << "built without the window";
    const std::string prefix = Install();
    const std::string entry = ReadFile(prefix + "/" + DesktopEntryPath());
    // Newlines on both sides make the search match whole lines only.
    EXPECT_NE(entry.find("\nExec=quillon %F\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=" + std::string(QUILLON_DESKTOP_ID) + "\n"), std::string::npos) << entry;
    const size_t mimeLine = entry.find("\nMimeType=");
    ASSERT_NE(mimeLine, std::string::npos) << entry;
    const size_t typesStart = mimeLine + std::strlen("\nMimeType=");
    // The rest of the MimeType line after "="; if it is the last line with no newline, find gives
    // npos and substr runs to the end.
    const std::string types = entry.substr(typesStart, entry.find('\n', typesStart) - typesStart);
    for (const char *type : {"video/mp4;", "video/x-matroska;", "video/x-msvideo;", "video/quicktime;",
                             "video/mpeg;", "audio/mpeg;", "audio/x-wav;", "audio/flac;"})
        EXPECT_NE(types.find(type), std::string::npos) << type;
    // Media types only, each ended by ";". Read type by type: a pattern over the whole
    // list would recurse once per type.
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.back(), ';') << types;
    // Splitting on ';' gives no empty last piece after the trailing ";", so each piece must be a
    // whole type/subtype.
    std::istringstream listed(types);
    const std::regex mediaType(R"((video|audio|application)/[\w.+-]+)");
    for (std::string type; std::getline(listed, type, ';');)
        EXPECT_TRUE(std::regex_match(type, mediaType)) << type;

    const std::string metainfo = ReadFile(prefix + "/" + MetainfoPath());
    EXPECT_NE(metainfo.find("<id>" + std::string(QUILLON_DESKTOP_ID) + "</id>"), std::string::npos);
    EXPECT_NE(metainfo.find(">" + std::string(QUILLON_DESKTOP_ID) + ".desktop</launchable>"), std::string::npos);
    // Adjacent literals join the release attribute with the configured version.
    EXPECT_NE(metainfo.find("<release version=\"" QUILLON_PROJECT_VERSION "\""), std::string::npos) << metainfo;
    const std::string icon = ReadFile(prefix + "/" + IconPath());
    EXPECT_NE(icon.find("<svg"), std::string::npos);
    EXPECT_NE(icon.find("viewBox=\"0 0 128 128\""), std::string::npos) << "a square, scalable picture";
}

// Two prefixes, one under /usr and one under /opt, so the installed tree must not depend on where
// it is put.
const InstallCase InstallCases[] = {
    {"Usr", "/usr"},
    {"Opt", "/opt/quillon"},
};

// The name generator uses Case, so the instances show up as Prefixes/InstalledTree.<test>/Usr and
// .../Opt.
INSTANTIATE_TEST_SUITE_P(Prefixes, InstalledTree, testing::ValuesIn(InstallCases),
                         [](const auto &Info) { return std::string(Info.param.Case); });

} // namespace
