// What the window's file list shows for a source: the quick probe's frame size, frame
// rate and duration, in the list's texts. The queue reads the size (for the "Original"
// aspect) and the duration (a file of unknown length gets a time limit) from it.
#pragma once

#include <string>

#include "ConversionQueue.h"

class TMediaProbe;

struct TSourceDescription {
    TFileRow Row;           // "Progress" is "Error" when the probe cannot read the file
    bool Readable = false;
    std::string Error;      // the probe's message when it cannot
};

// Probes Path on the calling thread. Must not run inside a component event handler.
TSourceDescription DescribeSource(TMediaProbe &Probe, const std::string &Path);
