// What an encoder accepts of the sample rate, audio bit rate, frame size and frame rate
// asked of it. The libraries publish some of this (sample-rate and frame-rate lists);
// the rest are limits an encoder only enforces when it is opened, kept here as tables.
// A value outside what the encoder takes is moved to the nearest one it takes, so that
// every choice the user is offered ends in a file instead of a refused encoder.
#pragma once

#include <cstdint>

#include "MediaApi.h"

namespace encoder_limits {

// The rate nearest to Requested among the encoder's sample rates (its own list, else
// the range it is known to take); Requested when the encoder takes any rate.
int SampleRate(const AVCodec *Encoder, int Requested);

// The bit rate (bit/s) nearest to Requested that the encoder takes at this sample rate
// and channel count; Requested when it takes any rate or Requested is 0 (not set).
int64_t AudioBitRate(const AVCodec *Encoder, int SampleRate, int Channels, int64_t Requested);

struct FrameSize {
    int Width = 0, Height = 0;
    bool operator==(const FrameSize &) const = default;
};

// The frame size nearest to Requested that the encoder takes: its sides rounded to the
// multiple the encoder needs (halves up), or the nearest of the only sizes it codes.
FrameSize VideoFrameSize(const AVCodec *Encoder, FrameSize Requested);

// The entry of the encoder's frame-rate list nearest to Requested (first on ties),
// leaving out the entries the encoder refuses at this compliance level (the codec
// context's strict_std_compliance). False when the encoder takes any rate.
bool FrameRate(const AVCodec *Encoder, int Strictness, AVRational Requested, AVRational &Chosen);

} // namespace encoder_limits
