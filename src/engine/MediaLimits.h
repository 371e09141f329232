// What real media can be: the bounds beyond which a value read from a file is damage, not
// content. Values outside them are replaced or refused, never computed with, because they
// make the engine write without end (a frame rate of 0, a picture an hour long) or ask
// the libraries for the impossible (a resampler from 1 Hz).
#pragma once

#include "MediaApi.h"

namespace media_limits {

// From one picture a minute to a thousand a second.
inline bool PlausibleFrameRate(AVRational Rate)
{
    return Rate.num > 0 && Rate.den > 0 && int64_t(Rate.num) * 60 >= Rate.den && Rate.num <= int64_t(1000) * Rate.den;
}

inline bool PlausibleSampleRate(int Rate) { return Rate >= 1000 && Rate <= 768000; }

// No real input holds more than this much playing time per bit: the lowest speech codecs
// need several kilobits a second and every container adds its own bytes. Output beyond
// what the bytes read could hold (plus a margin) comes from damaged timestamps.
constexpr double MinInputBitsPerSecond = 1000.0;
constexpr double OutputTimeMargin = 60.0;   // seconds

} // namespace media_limits
