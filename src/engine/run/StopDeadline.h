// How long a stopped run's video encoders may go on giving what they hold (see
// StopDeadline.cpp for the rule). The stop is noted on whichever thread asks for it; the
// encoding stage asks, per encoder, whether its queued pictures are dropped and whether
// its flush still fits.
#pragma once

#include <atomic>
#include <cstdint>

namespace run {

// An encoder's pace, kept by the thread that drives it: pictures given, packets taken,
// and the time (µs) its calls took (video only).
struct TEncoderPace {
    int64_t PicturesGiven = 0;
    int64_t PacketsTaken = 0;
    int64_t Microseconds = 0;
};

class TStopDeadline {
public:
    // A stop was asked now; the first request counts, asking again does not move it.
    void Note();
    // No stop asked (a new run).
    void Clear() { AskedAt = 0; }
    bool Asked() const { return AskedAt.load() != 0; }
    // AllowanceUs have passed since the stop was asked. Any thread.
    bool Passed(int64_t AllowanceUs) const;
    // The pictures still queued for an encoder of this pace are dropped: the allowance
    // has passed and the encoder has given at least as many packets as it holds.
    bool CutsOff(const TEncoderPace &Pace, int64_t AllowanceUs) const;
    // Whether an encoder of this pace may be flushed: always without a stop; after one
    // when it has given fewer packets than it holds, or when, at its pace so far, what it
    // holds can be given within the allowance.
    bool FlushFits(const TEncoderPace &Pace, int64_t AllowanceUs) const;

private:
    std::atomic<int64_t> AskedAt{0};   // steady clock, ns; 0: no stop asked
};

} // namespace run
