// Where the reading stage's packets come from: the opened input files, read until the
// inputs end, a stop is asked, the recording time is reached or the first output grows
// past its size limit.
#pragma once

#include "Transcoder.h"

namespace stages {

struct TReadPacket;

class TPacketSource {
public:
    explicit TPacketSource(TCustomTranscoder &Engine) : Engine(Engine) {}

    // The next packet of the input whose output lags most (by the output streams'
    // clocks, so that several inputs stay together); tells the report on the way, and
    // waits while the run is paused. False at the end of the run's input.
    bool NextInTurn(TReadPacket &Next);
    // The next packet of the one input, read straight on ahead of the output (whose
    // clocks belong to another thread); the end of that input ends the run's.
    bool NextAhead(TReadPacket &Next);

private:
    // Waits while the run is paused; true when a stop was asked.
    bool Stopped();
    // The next packet of input FileIndex into Next; false at that input's end (noted by
    // EndOfInput).
    bool Read(int FileIndex, TReadPacket &Next);
    // The input to read next, and the output time the slowest stream has reached;
    // -1 when none is left or a frame limit is reached.
    int ChooseInputFile(double &MinOutputTime);
    // The reading of FileIndex has ended with ReadResult: the end of its data, or data no
    // demuxer can read on from, ends that input; an error of the system (a disk, a
    // network) fails the run.
    void EndOfInput(int FileIndex, int ReadResult);
    bool OutputSizeLimitReached() const;

    TCustomTranscoder &Engine;
};

} // namespace stages
