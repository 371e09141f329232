// The cut at a start time and at the recording time's end, as the reading stage applies
// it to decoded units and copied packets (see StartCut.cpp).
#pragma once

#include "Transcoder.h"

namespace stages {

class TStartCut {
public:
    using InputStream = TCustomTranscoder::InputStream;

    explicit TStartCut(TCustomTranscoder &Engine) : Engine(Engine) {}

    // Whether a decoded unit at Ist.Pts is left out: before an output start time, before
    // the cut of a file opened at a start time, or at or after the recording time's end.
    bool Outside(const InputStream &Ist) const;
    // At or after the recording time's end (copied packets too).
    bool PastEnd(const InputStream &Ist) const;
    // A copied packet before the cut is kept (a copy cannot begin between key frames);
    // the log says so once per stream.
    void NoteCopyBeforeCut(const InputStream &Ist);

private:
    TCustomTranscoder &Engine;
    bool CopyBeforeCutNoted[MaxFiles][MaxStreams] = {};
};

} // namespace stages
