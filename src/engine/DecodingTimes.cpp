#include "DecodingTimes.h"

#include <utility>

void TDecodingTimes::Fill(AVPacket *Packet, int64_t FrameDuration)
{
    const int64_t shown = Packet->pts;
    if (shown == AV_NOPTS_VALUE)
        return;
    const int64_t frame = Packet->duration > 0 ? Packet->duration : FrameDuration > 0 ? FrameDuration : 1;
    if (!Started) {
        // Damaged times near the ends of the range keep the window at the first time.
        for (int i = 0; i <= Window; ++i) {
            int64_t back = 0, time = 0;
            const bool fits = !__builtin_mul_overflow(static_cast<int64_t>(Window + 1 - i), frame, &back) &&
                              !__builtin_sub_overflow(shown, back, &time);
            Times[i] = fits ? time : shown;
        }
        Started = true;
    }
    // The earliest time is taken (handed out last time); the new one is put in its place
    // and moved up to keep the order.
    Times[0] = shown;
    for (int i = 0; i < Window && Times[i] > Times[i + 1]; ++i)
        std::swap(Times[i], Times[i + 1]);
    if (Packet->dts == AV_NOPTS_VALUE)
        Packet->dts = Times[0];
}
