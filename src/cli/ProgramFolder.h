// Where quillon-cli finds its libraries: "Common" beside the executable in the build
// tree, the installed helper-library folder otherwise (ProgramLocations.h).
#pragma once

#include <string>

std::string MediaLibraryFolder();
