// The one place that decides the pixel format of an output video stream.
//
// A format named for the output (the pix_fmt option, a target preset) is used when the
// encoder takes it, else the encoder's first. Otherwise the output gets what every device
// and legacy profile plays, whatever the source is: 8-bit 4:2:0 (a 10-bit or 4:2:2
// source would give High 10 or High 4:2:2 streams that players reject). A profile that
// wants another depth names its format.
#pragma once

#include "MediaApi.h"

namespace pixel_format_choice {

// True for planar 8-bit YUV with both chroma planes halved in each direction.
bool IsEightBit420(AVPixelFormat Format);

// Named: the pix_fmt setting was given for this output (not left from the source).
AVPixelFormat OutputPixelFormat(const AVCodec *Encoder, int Requested, bool Named);

} // namespace pixel_format_choice
