/*
 * Decides whether tests may start a program by bare name: a list file, read once, maps each
 * program to its Debian package, and a PATH search confirms it is installed. OutsideProgramMissing
 * combines both into a reason, empty when the program can start.
 */
#include "OutsidePrograms.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace testing_support {

namespace {

const std::map<std::string, std::string> &ProgramPackages()
{
    // Built on the first call only; an unreadable list gives an empty map, so every program then
    // counts as unlisted.
    static const std::map<std::string, std::string> packages = [] {
        std::map<std::string, std::string> read;
        std::ifstream list(QUILLON_OUTSIDE_PROGRAMS_LIST);
        std::string line;
        while (std::getline(list, line)) {
            std::istringstream fields(line);
            std::string name, package;
            // Lines with fewer than two fields are skipped, a '#' first field marks a comment, and
            // emplace keeps a duplicate name's first package.
            if (fields >> name >> package && name[0] != '#')
                read.emplace(name, package);
        }
        return read;
    }();
    return packages;
}

bool FoundOnPath(const std::string &Program)
{
    // A name with a slash is checked as given, never searched.
    if (Program.find('/') != std::string::npos)
        return access(Program.c_str(), X_OK) == 0;
    const char *path = std::getenv("PATH");
    // Without PATH, two standard folders are searched; empty PATH entries are skipped rather than
    // taken as the current folder.
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && access((folder + "/" + Program).c_str(), X_OK) == 0)
            return true;
    return false;
}

} // namespace

std::string OutsideProgramPackage(const std::string &Program)
{
    const auto found = ProgramPackages().find(Program);
    return found == ProgramPackages().end() ? std::string() : found->second;
}

std::string OutsideProgramMissing(const std::string &Program)
{
    const std::string package = OutsideProgramPackage(Program);
    if (package.empty())
        return Program + " is not in scripts/outside-programs.txt: list it there with the Debian package "
                         "that brings it, and have scripts/install-deps.sh install that package";
    if (!FoundOnPath(Program))
        return Program + " could not be started: it comes with the Debian package " + package +
               ", which scripts/install-deps.sh installs";
    return "";
}

} // namespace testing_support
