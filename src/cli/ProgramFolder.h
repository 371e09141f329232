// Where the program finds its libraries: the folder "Common" beside the executable.
#pragma once

#include <string>

std::string CommonFolder();
