// Loader of libavcodec.so.
#include "LibraryEntries.h"

namespace binding {

MediaLibrary &AVCodecLibrary()
{
    static MediaLibrary library("libavcodec.so", LIBAVCODEC_VERSION_MAJOR, {QUILLON_AVCODEC_ENTRIES(QUILLON_ENTRY_ROW)});
    return library;
}

} // namespace binding
