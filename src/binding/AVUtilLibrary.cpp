// Loader of libavutil.so.
#include "LibraryEntries.h"

namespace binding {

MediaLibrary &AVUtilLibrary()
{
    static MediaLibrary library("libavutil.so", LIBAVUTIL_VERSION_MAJOR, {QUILLON_AVUTIL_ENTRIES(QUILLON_ENTRY_ROW)});
    return library;
}

} // namespace binding
