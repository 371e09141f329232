// Decoding times for packets that arrive without one. Some containers store only when a
// picture is shown (Matroska keeps one time per block), and with reordered pictures
// (B-frames) the demuxer cannot say when the first ones are decoded. The decoding order
// is the packets' order, and a picture is shown at most Delay pictures after it is
// decoded; so the decoding time of a packet is the earliest of the presentation times
// still to come within that window: the earliest of the last Delay + 1 seen. Until the
// window is full, times one frame apart before the first picture's stand in for the
// pictures before it, so the first picture is decoded Delay frames before it is shown.
#pragma once

#include <array>
#include <cstdint>

#include "MediaApi.h"

class TDecodingTimes {
public:
    static constexpr int MaxDelay = 16;   // pictures; H.264 and HEVC reorder 16 at most

    // Delay: how many pictures later than decoded a picture may be shown (the stream's
    // video_delay; 0 for sound and subtitles, whose decoding time is their presentation
    // time).
    void SetDelay(int Delay) { Window = Delay < 0 ? 0 : Delay > MaxDelay ? MaxDelay : Delay; }
    // Gives Packet a decoding time when it has a presentation time but no decoding time;
    // every packet's presentation time feeds the window. FrameDuration (one picture's
    // length in the packets' time base) spaces the window's first values when the packet
    // gives no duration of its own.
    void Fill(AVPacket *Packet, int64_t FrameDuration);

private:
    int Window = 0;
    bool Started = false;
    std::array<int64_t, MaxDelay + 1> Times{};   // ascending; Times[0] the last time handed out
};
