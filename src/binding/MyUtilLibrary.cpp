// Loader of libmyutil.so.
#include "LibraryEntries.h"

namespace binding {

MediaLibrary &MyUtilLibrary()
{
    static MediaLibrary library("libmyutil.so", -1, {QUILLON_MYUTIL_ENTRIES(QUILLON_ENTRY_ROW)});
    return library;
}

} // namespace binding
