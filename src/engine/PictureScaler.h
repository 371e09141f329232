// Scalers made only for what the library can convert. sws_getContext aborts the process
// on some formats it cannot handle (a decoder's pixel format that is still unknown), so
// every request is checked first: both sides must have a positive size and formats the
// scaler reads and writes.
#pragma once

#include <string>

#include "MediaApi.h"

namespace picture_scaler {

struct Geometry {
    int Width = 0, Height = 0;
    AVPixelFormat Format = AV_PIX_FMT_NONE;
};

// Empty when the scaler can convert From into To, else the reason, for the user.
std::string Unsupported(const Geometry &From, const Geometry &To);

// The cached context for From -> To (made again when they change), or nullptr with
// Problem set when the conversion is not possible.
SwsContext *Cached(SwsContext *Context, const Geometry &From, const Geometry &To, int Flags, std::string &Problem);

} // namespace picture_scaler
