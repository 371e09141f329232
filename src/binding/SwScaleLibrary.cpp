// Loader of libswscale.so.
#include "LibraryEntries.h"

namespace binding {

MediaLibrary &SwScaleLibrary()
{
    static MediaLibrary library("libswscale.so", LIBSWSCALE_VERSION_MAJOR, {QUILLON_SWSCALE_ENTRIES(QUILLON_ENTRY_ROW)});
    return library;
}

} // namespace binding
