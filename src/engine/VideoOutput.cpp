// Encoded packets timed for the writer, and the longest time one picture may stand for.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "EngineText.h"
#include "MediaLimits.h"
#include "PictureScaler.h"
#include "ConversionPipeline.h"

using engine_text::Printf;

void TCustomTranscoder::TimeEncodedPacket(const OutputStream &Ost, AVPacket *Packet)
{
    Packet->stream_index = Ost.Index;
    // Encoders count in their own time base and the stream in its own, so rescaling puts pts, dts
    // and duration in the unit the writer expects.
    ff.av_packet_rescale_ts(Packet, Ost.Encoder->time_base, Ost.Stream->time_base);
}

void TCustomTranscoder::WriteEncodedPacket(OutputStream &Ost, AVPacket *Packet)
{
    TimeEncodedPacket(Ost, Packet);
    Run->Writer.WriteStreamPacket(Ost, Packet);
    ff.av_packet_unref(Packet);
}

int64_t TCustomTranscoder::LongestFrameDuration() const
{
    // Seconds are clamped to 1..1e6, and NaN or infinity falls back to 10: 0.2 gives 1000000 µs,
    // and the default 10 gives 10000000 µs.
    double threshold = std::isfinite(DtsDeltaThreshold) ? std::clamp(double(DtsDeltaThreshold), 1.0, 1e6) : 10.0;
    return static_cast<int64_t>(threshold * AV_TIME_BASE);
}
