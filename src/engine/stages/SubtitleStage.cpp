// The subtitle stage's coding of each subtitle and its packets' times.
#include "stages/SubtitleStage.h"

#include <cstring>

#include "RunRecords.h"

namespace stages {

namespace {

// Subtitle display times are counted in milliseconds; this rational rescales them to the output
// stream's time base for a packet's duration.
constexpr AVRational Milliseconds = {1, 1000};

} // namespace

TSubtitleStage::~TSubtitleStage() { ff.av_freep(&SubtitleBuffer); }

void TSubtitleStage::DoSubtitleOut(AVFormatContext *Output, OutputStream &Ost, InputStream &Ist, AVSubtitle *Subtitle,
                                   int64_t Pts)
{
    (void)Output;   // the stream's own file, which WriteStreamPacket writes to
    // Both branches below time packets from Pts, so a subtitle without one cannot be placed and is
    // dropped; the stage itself goes on.
    if (Pts == AV_NOPTS_VALUE) {
        Engine.Log(elError, "Subtitle packets must have a pts");
        return;
    }
    // Allocated on the first subtitle only and reused for every later one; if allocation fails,
    // the subtitle is skipped without a message.
    if (!SubtitleBuffer)
        SubtitleBuffer = static_cast<uint8_t *>(ff.av_malloc(SubtitleBufferSize));
    if (!SubtitleBuffer)
        return;
    AVCodecContext *enc = Ost.Encoder;
    bool dvb = enc->codec_id == AV_CODEC_ID_DVB_SUBTITLE;
    // For DVB the same subtitle is encoded twice, into two packets; with start_display_time 0 and
    // end_display_time 2000, their pts are Pts plus 0 and plus 180000 in the output time base.
    int count = dvb ? 2 : 1;
    AVPacket *packet = Engine.Run->OutPacket;
    for (int i = 0; i < count; ++i) {
        int size = ff.avcodec_encode_subtitle(enc, SubtitleBuffer, SubtitleBufferSize, Subtitle);
        // An encoder failure drops the rest of this subtitle silently, while a failed packet
        // allocation below throws and ends the run.
        if (size < 0)
            return;
        if (ff.av_new_packet(packet, size) < 0)
            throw TranscodeException("av_mallocz fail");
        std::memcpy(packet->data, SubtitleBuffer, size);
        packet->stream_index = Ost.Index;
        packet->pts = ff.av_rescale_q(Pts, Ist.Stream->time_base, Ost.Stream->time_base);
        if (dvb)
            packet->pts += 90 * static_cast<int64_t>(i == 0 ? Subtitle->start_display_time : Subtitle->end_display_time);
        else
            packet->duration = ff.av_rescale_q(Subtitle->end_display_time - Subtitle->start_display_time, Milliseconds,
                                               Ost.Stream->time_base);
        packet->dts = packet->pts;
        Engine.Run->Writer.WriteStreamPacket(Ost, packet);
        // The run's shared packet is reused on the next loop pass and by later subtitles, so it is
        // emptied here; WriteStreamPacket clones it when it has to wait.
        ff.av_packet_unref(packet);
    }
}

} // namespace stages
