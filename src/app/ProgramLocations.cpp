/*
 * Finds the helper library, help file and translations from the running executable's folder. It
 * tries the build tree's layout first and then the installed one, whose relative folders come from
 * build-time macros. Within joins and normalizes paths, and Exists tests them. FolderHolding picks
 * between the two candidate folders by whether the wanted file is in them.
 */
#include "ProgramLocations.h"

#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr char HelperLibraryName[] = "libmyutil.so";
constexpr char BuildTreeLibraryFolder[] = "Common";
constexpr char HelpFileName[] = "help.html";

// Folders of the installed tree relative to the executables' folder, from the build's
// install layout.
constexpr char InstalledLibraryFolder[] = QUILLON_INSTALLED_LIBRARY_FOLDER;
constexpr char InstalledHelpFolder[] = QUILLON_INSTALLED_HELP_FOLDER;
constexpr char TranslationsFolderName[] = "translations";

// Folder/Relative without "." and ".." steps and without a trailing "/".
std::string Within(const std::string &Folder, const std::string &Relative)
{
    // Example: Within("/opt/q/bin", ".") normalizes "/opt/q/bin/." to "/opt/q/bin/", and the
    // trailing "/" is then dropped; a lone "/" is kept as it is.
    std::string path = (fs::path(Folder) / Relative).lexically_normal().string();
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool Exists(const std::string &Path)
{
    // F_OK asks only whether the entry exists, not whether it can be read.
    return access(Path.c_str(), F_OK) == 0;
}

// The first of the build tree's and the installed folder that holds FileName.
std::string FolderHolding(const std::string &ProgramFolder, const std::string &BuildTreeFolder,
                          const std::string &InstalledFolder, const std::string &FileName)
{
    const std::string beside = Within(ProgramFolder, BuildTreeFolder);
    if (Exists(beside + "/" + FileName))
        return beside;
    const std::string installed = Within(ProgramFolder, InstalledFolder);
    return Exists(installed + "/" + FileName) ? installed : beside;
}

} // namespace

std::string ExecutableFolder()
{
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    // When /proc/self/exe cannot be read, "." (the working folder) is used instead.
    return error ? std::string(".") : executable.parent_path().string();
}

std::string LibraryFolderFor(const std::string &ProgramFolder)
{
    return FolderHolding(ProgramFolder, BuildTreeLibraryFolder, InstalledLibraryFolder, HelperLibraryName);
}

std::string HelpFileFor(const std::string &ProgramFolder)
{
    return FolderHolding(ProgramFolder, ".", InstalledHelpFolder, HelpFileName) + "/" + HelpFileName;
}

std::string TranslationsFolderFor(const std::string &ProgramFolder)
{
    // This path is not normalized, unlike the installed one; is_directory with an error code
    // reports a failure as false instead of throwing.
    const std::string beside = ProgramFolder + "/" + TranslationsFolderName;
    std::error_code error;
    if (fs::is_directory(beside, error))
        return beside;
    // The fallback is returned without checking that it exists.
    return Within(ProgramFolder, InstalledHelpFolder) + "/" + TranslationsFolderName;
}

std::string DesktopApplicationId()
{
    return QUILLON_DESKTOP_ID;
}
