// Builds a loader's entry list from one of the per-library name lists of MediaApi.h.
#pragma once

#include "MediaApi.h"
#include "MediaLibrary.h"

#define QUILLON_ENTRY_ROW(name)                                                           \
    binding::LibraryEntry{#name, [](void *address) {                                      \
        ff.name = reinterpret_cast<decltype(ff.name)>(address);                           \
    }},
