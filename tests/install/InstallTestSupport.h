// Shared by the install and package tests: running a program and reading its output, the
// files an installation holds relative to its prefix, and a check that an installed
// quillon-cli works from wherever its tree was put.
#pragma once

#include <string>
#include <vector>

namespace install_testing {

// The files every installation holds, relative to its prefix: those of the "quillon"
// component (the programs, their library, help, desktop files, manual pages and Debian
// docs), those of the "farm" component, and both together.
std::vector<std::string> WindowPackageFiles();
std::vector<std::string> FarmPackageFiles();
std::vector<std::string> InstalledFiles();

// The installed desktop entry, icon and AppStream file, relative to the prefix.
std::string DesktopEntryPath();
std::string MetainfoPath();
std::string IconPath();

std::string ReadFile(const std::string &Path);

// Runs <Prefix>/bin/quillon-cli of an installed tree: --check-libraries must find the
// helper library, --list-profiles must list the 53 profiles, and with a Scratch folder a
// small clip must convert; and with the helper library taken away, the program must say
// it is missing (so the tree's own copy was the one it found).
void ExpectInstalledCliWorks(const std::string &Prefix, const std::string &Scratch);

} // namespace install_testing
