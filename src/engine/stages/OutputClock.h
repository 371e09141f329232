// The output side's clock: the input streams whose times the pictures and the sound are
// timed by, and, per output file, how far its clock is moved so that its constant-rate
// pictures fall on their slots. The picture and sound stages read it; the scheduler says
// which copies of the input streams it follows.
#pragma once

#include <cstdint>
#include <vector>

#include "Transcoder.h"

namespace stages {

class TOutputClock {
public:
    using InputStream = TCustomTranscoder::InputStream;
    using OutputStream = TCustomTranscoder::OutputStream;

    explicit TOutputClock(TCustomTranscoder &Engine) : Engine(Engine) {}

    // Whether Ost's pictures take the slots of a constant rate (by the video sync method
    // and the encoder's time base).
    bool ConstantRate(const OutputStream &Ost) const;
    // Sets each output file's shift from its first constant-rate picture stream.
    void Align();
    // How far output File's clock is moved (µs); 0 before Align.
    int64_t Shift(int File) const;
    // The streams whose times the output side follows, by input stream index: the input
    // streams themselves when the stages run in turn, the output stage's own copies when
    // it runs on a thread of its own. Forget ends it.
    void Follow(std::vector<InputStream *> Sources) { Clocks = std::move(Sources); }
    void Forget() { Clocks.clear(); }
    InputStream &Source(int Index) const { return *Clocks[Index]; }
    // The input clock of Ost's source (µs) as its output file counts it.
    int64_t OutputTime(const OutputStream &Ost) const;

private:
    TCustomTranscoder &Engine;
    std::vector<int64_t> Shifts;
    std::vector<InputStream *> Clocks;
};

} // namespace stages
