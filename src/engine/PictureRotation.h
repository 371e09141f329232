// Quarter turns of decoded pictures, for sources whose display matrix shows their
// pictures turned (a phone held upright records landscape pictures and a matrix).
#pragma once

#include "MediaApi.h"

namespace picture_rotation {

// The clockwise turn (0, 90, 180 or 270 degrees) that shows the stream's pictures
// upright: the display matrix's rotation, to the nearest quarter turn.
int UprightTurn(const AVStream *Stream);

// A quarter or three-quarter turn exchanges the picture's width and height.
inline bool SwapsSides(int Turn) { return Turn == 90 || Turn == 270; }

// Whether pictures of Format can be turned by Turn degrees: planar formats of 8 or 16
// bits per sample whose chroma planes keep their shape under the turn.
bool CanTurn(AVPixelFormat Format, int Turn);

// Writes Source turned clockwise by Turn degrees into Target, which has Source's format
// and the turned size. False when the format cannot be turned.
bool Turn(const AVFrame *Source, AVFrame *Target, int Turn);

} // namespace picture_rotation
