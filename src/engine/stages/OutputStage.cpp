// The output stage's work on each unit: each output stream that takes it gets the
// picture, the sound, the copied packet or the flush; and its end.
#include "stages/OutputStage.h"

#include "RunRecords.h"
#include "stages/ReportStage.h"

namespace {

// Ist.Pts is kept in microseconds, so this base lets DeliverCopy rescale it into an output
// stream's time base when a packet has no dts.
constexpr AVRational Microseconds = {1, AV_TIME_BASE};

} // namespace

namespace stages {

// An End unit returns false at once, before any clock is touched. Every other unit first copies
// the reading stage's times into the output clock's copy of its source stream, so the deliveries
// read the times it had when the unit was made.
bool TOutputStage::Work(Unit &Input)
{
    if (Input.What == Unit::End)
        return false;
    Engine.WaitWhilePaused();
    TCustomTranscoder::InputStream &clock = Engine.Run->Clock.Source(Input.Source);
    clock.Pts = Input.Pts;
    clock.NextPts = Input.NextPts;
    clock.Quality = Input.Quality;
    clock.DecodedChannels = Input.DecodedChannels;
    clock.DecodedRate = Input.DecodedRate;
    switch (Input.What) {
    case Unit::Video: DeliverVideo(clock, Input.Picture); break;
    case Unit::Audio: DeliverAudio(clock, Input.Samples, Input.SamplesSize); break;
    case Unit::Copy: DeliverCopy(clock, Input.Packet); break;
    case Unit::Flush: FlushEncoders(clock); break;
    // The reading stage's error is raised again on this thread; the writes and the report after
    // the switch are skipped for it.
    case Unit::Failure: std::rethrow_exception(Input.Error);
    case Unit::End: break;
    }
    // With false, only the packets whose turn has come are written. Close passes true so that
    // every packet still waiting goes out.
    Engine.Run->Writer.WriteWaitingPackets(false);
    Engine.Reporter->ReportWhenDue();
    return true;
}

void TOutputStage::Close() { Engine.Run->Writer.WriteWaitingPackets(true); }

void TOutputStage::DeliverAudio(InputStream &Ist, const uint8_t *Samples, int Size)
{
    for (auto &ost : Engine.Run->OutputStreams)
        if (ost->SourceIndex == Ist.TableIndex && ost->EncodingNeeded)
            Engine.Run->Sound.DoAudioOut(Engine.OutputFiles[ost->FileIndex], *ost, Ist, Samples, Size);
}

void TOutputStage::DeliverVideo(InputStream &Ist, AVFrame *Picture)
{
    for (auto &ost : Engine.Run->OutputStreams)
        if (ost->SourceIndex == Ist.TableIndex && ost->EncodingNeeded)
            Engine.Run->Pictures.DoVideoOut(Engine.OutputFiles[ost->FileIndex], *ost, Ist, Picture);
}

void TOutputStage::DeliverCopy(InputStream &Ist, AVPacket *Packet)
{
    AVRational from = Ist.Stream->time_base;
    for (auto &ost : Engine.Run->OutputStreams) {
        if (ost->SourceIndex != Ist.TableIndex || ost->EncodingNeeded)
            continue;
        // Until an output stream has written its first packet (FrameNumber 0), non-key packets are
        // skipped, so the copy starts at a key packet.
        if (ost->FrameNumber == 0 && !(Packet->flags & AV_PKT_FLAG_KEY))
            continue;
        AVMediaType kind = Ist.Stream->codecpar->codec_type;
        if (kind == AVMEDIA_TYPE_AUDIO) {
            Engine.Reporter->Counts.AudioBytes += Packet->size;
        } else if (kind == AVMEDIA_TYPE_VIDEO) {
            Engine.Reporter->Counts.VideoBytes += Packet->size;
            ost->SyncOpts++;
        }
        // The run's one OutPacket is reused: it is referenced for each output stream, restamped in
        // that stream's time base, written, then unreferenced.
        AVPacket *out = Engine.Run->OutPacket;
        if (ff.av_packet_ref(out, Packet) < 0)
            throw TranscodeException("av_mallocz fail");
        AVRational to = ost->Stream->time_base;
        out->stream_index = ost->Index;
        out->pts = Packet->pts != AV_NOPTS_VALUE ? ff.av_rescale_q(Packet->pts, from, to) : AV_NOPTS_VALUE;
        // Without a dts, the input clock is used instead. For example, Pts 2,000,000 µs into a
        // 1/90000 base gives 180000.
        out->dts = Packet->dts != AV_NOPTS_VALUE ? ff.av_rescale_q(Packet->dts, from, to)
                                                 : ff.av_rescale_q(Ist.Pts, Microseconds, to);
        out->duration = ff.av_rescale_q(Packet->duration, from, to);
        Engine.Run->Writer.WriteStreamPacket(*ost, out);
        ost->FrameNumber++;
        ff.av_packet_unref(out);
    }
}

void TOutputStage::FlushEncoders(InputStream &Ist)
{
    for (auto &ost : Engine.Run->OutputStreams) {
        if (ost->SourceIndex != Ist.TableIndex || !ost->EncodingNeeded || !ost->EncoderOpen)
            continue;
        AVCodecContext *enc = ost->Encoder;
        // Audio encoders with a frame_size above one are flushed by the sound stage. Video
        // encoders get a null picture queued through the encoding stage, in turn with their
        // pictures.
        if (enc->codec_type == AVMEDIA_TYPE_AUDIO && enc->frame_size > 1) {
            Engine.Run->Sound.FlushAudioEncoder(*ost);
        } else if (enc->codec_type == AVMEDIA_TYPE_VIDEO) {
            Engine.Run->Encoder.FlushVideoEncoder(*ost);
        }
    }
}

} // namespace stages
