// Line-blend deinterlacing of planar pictures with 8-bit samples (the YUV family and
// grey): every output line is (line above + 2 × line + line below) ÷ 4, which merges
// the two fields and removes the combing of interlaced material.
#pragma once

extern "C" {
#include <libavutil/pixfmt.h>
}
#include <cstdint>

// True when DeinterlacePicture can handle pictures of this format.
bool CanDeinterlace(AVPixelFormat Format);

// Writes the deinterlaced Source into Destination (which must not overlap it).
// Returns 0, or -1 when the format is not supported or the size is not positive.
int DeinterlacePicture(uint8_t *const Destination[4], const int DestinationLineSize[4],
                       const uint8_t *const Source[4], const int SourceLineSize[4],
                       AVPixelFormat Format, int Width, int Height);
