// Video output: the hand-over of pictures to the encoding stage, what is kept of every
// coded picture, and the timing of encoded packets for the writer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "EngineText.h"
#include "MediaLimits.h"
#include "PictureScaler.h"
#include "ConversionPipeline.h"

using engine_text::Printf;

// Hands the picture in Frame (whose reference it takes) to the encoding stage; its
// packets are written in their turn.
void TCustomTranscoder::EncodePicture(OutputStream &Ost, AVFrame *Frame)
{
    AVFrame *picture = ff.av_frame_alloc();
    if (!picture)
        throw TranscodeException("av_mallocz fail");
    ff.av_frame_move_ref(picture, Frame);
    EncodeLater(Ost, picture);
}

void TCustomTranscoder::FlushVideoEncoder(OutputStream &Ost) { EncodeLater(Ost, nullptr); }

// What the report and the statistics file keep of every coded picture.
void TCustomTranscoder::CountVideoPacket(OutputStream &Ost, const AVPacket *Packet)
{
    RecordQualityStats(Ost, Packet);
    VideoSize += Packet->size;
    if (VStatsFileName)
        DoVideoStats(OutputFiles[Ost.FileIndex], Ost, Packet->size);
}

// The first pass's statistics are the encoder's, read right after it gave the packet.
void TCustomTranscoder::KeepPassStatistics(OutputStream &Ost, AVPacket *Packet)
{
    if (Ost.LogFile && Ost.Encoder->stats_out)
        ff.my_fprintf(Ost.LogFile, "%s", Ost.Encoder->stats_out);
    if (Packet->duration == 0)
        Packet->duration = 1;
}

void TCustomTranscoder::TimeEncodedPacket(const OutputStream &Ost, AVPacket *Packet)
{
    Packet->stream_index = Ost.Index;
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
    double threshold = std::isfinite(DtsDeltaThreshold) ? std::clamp(double(DtsDeltaThreshold), 1.0, 1e6) : 10.0;
    return static_cast<int64_t>(threshold * AV_TIME_BASE);
}
