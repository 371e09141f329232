// Loader of libswresample.so.
#include "LibraryEntries.h"

namespace binding {

// A function-local static: built on the first call, then the same loader for every caller.
MediaLibrary &SwResampleLibrary()
{
    static MediaLibrary library("libswresample.so", LIBSWRESAMPLE_VERSION_MAJOR, {QUILLON_SWRESAMPLE_ENTRIES(QUILLON_ENTRY_ROW)});
    return library;
}

} // namespace binding
