// Loader of libavformat.so.
#include "LibraryEntries.h"

namespace binding {

MediaLibrary &AVFormatLibrary()
{
    static MediaLibrary library("libavformat.so", LIBAVFORMAT_VERSION_MAJOR, {QUILLON_AVFORMAT_ENTRIES(QUILLON_ENTRY_ROW)});
    return library;
}

} // namespace binding
