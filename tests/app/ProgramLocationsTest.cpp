/*
 * Builds scratch program folders laid out as a build tree, an installed tree, both, or neither. It
 * checks where LibraryFolderFor and HelpFileFor then look for the helper library and the help
 * file. Files beside the program win over installed ones, and when neither layout exists the
 * build-tree paths are returned, so that errors can name them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ProgramLocations.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// A program folder with, as asked, the build tree's files beside it and an installed
// tree around it (<prefix>/bin, the helper-library folder, the help folder).
struct ProgramTree {
    // Prefix is the scratch root; Programs is the install bin folder beneath it.
    std::string Prefix, Programs;

    ProgramTree(const std::string &Name, bool BuildTree, bool Installed)
        : Prefix(testing_support::ScratchFolder(Name)), Programs(Prefix + "/" + QUILLON_INSTALL_BIN_DIR)
    {
        fs::create_directories(Programs);
        if (BuildTree) {
            // The build-tree layout: the library under Common, and the help file beside the
            // program.
            Touch(Programs + "/Common/libmyutil.so");
            Touch(Programs + "/help.html");
        }
        if (Installed) {
            Touch(InstalledLibraryFolder() + "/libmyutil.so");
            Touch(InstalledHelp());
        }
    }
    std::string InstalledLibraryFolder() const { return Prefix + "/" + QUILLON_INSTALL_LIBRARY_DIR; }
    std::string InstalledHelp() const { return Prefix + "/" + QUILLON_INSTALL_HELP_DIR + "/help.html"; }

    static void Touch(const std::string &Path)
    {
        fs::create_directories(fs::path(Path).parent_path());
        // Writes one character so that the file exists and is not empty.
        std::ofstream(Path) << "x";
    }
};

TEST(ProgramLocations, TheBuildTreeKeepsItsFilesBesideTheProgram)
{
    for (bool installedToo : {false, true}) {
        // Each case uses its own scratch name, so the cases do not share files.
        const ProgramTree tree(installedToo ? "LocationsBoth" : "LocationsBuildTree", true, installedToo);
        EXPECT_EQ(LibraryFolderFor(tree.Programs), tree.Programs + "/Common");
        EXPECT_EQ(HelpFileFor(tree.Programs), tree.Programs + "/help.html");
    }
}

TEST(ProgramLocations, AnInstalledProgramFindsItsFilesFromItsOwnFolder)
{
    const ProgramTree tree("LocationsInstalled", false, true);
    EXPECT_EQ(LibraryFolderFor(tree.Programs), tree.InstalledLibraryFolder());
    EXPECT_EQ(HelpFileFor(tree.Programs), tree.InstalledHelp());
    // A trailing slash on the program folder yields the same installed folder.
    EXPECT_EQ(LibraryFolderFor(tree.Programs + "/"), tree.InstalledLibraryFolder());
    // The result must contain no "..", so it is not built by climbing out of the program folder.
    EXPECT_EQ(LibraryFolderFor(tree.Programs).find(".."), std::string::npos) << "a plain path";
}

TEST(ProgramLocations, WithNeitherTheBuildTreesNamesStandSoThatErrorsNameThem)
{
    const ProgramTree tree("LocationsNone", false, false);
    EXPECT_EQ(LibraryFolderFor(tree.Programs), tree.Programs + "/Common");
    EXPECT_EQ(HelpFileFor(tree.Programs), tree.Programs + "/help.html");
}

TEST(ProgramLocations, ExecutableFolderIsTheRunningProgramsFolder)
{
    // fs::canonical resolves links, so real folders are compared.
    EXPECT_EQ(fs::path(ExecutableFolder()), fs::canonical(QUILLON_BIN_DIR));
}

} // namespace
