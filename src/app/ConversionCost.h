// The relative work of converting one second of a source, for the batch's time left: a
// second of 640x480 pictures takes several times what a second of 160x120 takes, so the
// files still waiting are not all expected at the speed the running ones show.
#pragma once

#include "FileRow.h"

// The pictures' pixels per second, plus an allowance for the sound and the container
// that every file has (what 160x120 pictures at 25 a second would cost), so that a file
// without pictures still costs something. 0 when the source is not known (not probed).
double ConversionCost(int Width, int Height, double FramesPerSecond);
double ConversionCost(const TFileRow &Row);
