/*
 * Resolves the libraries' folder from the running executable's folder.
 */
#include "ProgramFolder.h"

#include "ProgramLocations.h"

std::string MediaLibraryFolder()
{
    return LibraryFolderFor(ExecutableFolder());
}
