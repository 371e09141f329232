// The writing stage: packets in their turn, kept in order per stream, to the muxers.
#include "stages/Writer.h"

#include <algorithm>
#include <cmath>

#include "EngineText.h"
#include "MediaLimits.h"
#include "RunRecords.h"

using engine_text::Printf;

namespace stages {

using OutputStream = TCustomTranscoder::OutputStream;

// No input may make the engine write without end: a video output whose time runs beyond
// what the input bytes read so far can hold at the lowest real bit rate comes from
// damaged timestamps, and the run fails rather than fill the disk.
void TWriter::CheckOutputGrowth(OutputStream &Ost, const AVPacket *Packet)
{
    if (Ost.Stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
        return;
    int64_t start = Packet->pts != AV_NOPTS_VALUE ? Packet->pts : Packet->dts;
    if (start == AV_NOPTS_VALUE)
        return;
    if (Ost.FirstStart == AV_NOPTS_VALUE)
        Ost.FirstStart = start;
    double reached = (static_cast<double>(start) - static_cast<double>(Ost.FirstStart) +
                      static_cast<double>(Packet->duration)) * av_q2d(Ost.Stream->time_base);
    if (reached <= media_limits::OutputTimeMargin)
        return;
    int64_t bytesRead = 0;
    for (int i = 0; i < Engine.InputFileCount; ++i) {
        if (!Engine.InputFiles[i]->pb)
            return;
        bytesRead += BytesRead[i].load();
    }
    double holds = bytesRead * 8.0 / media_limits::MinInputBitsPerSecond + media_limits::OutputTimeMargin;
    if (reached > holds)
        throw TranscodeException(Printf("Output stream #%d.%d reached %.0f s, more than the %lld bytes read from the "
                                        "input can hold: its timestamps are damaged",
                                        Ost.FileIndex, Ost.Index, reached, static_cast<long long>(bytesRead)));
}

// Every packet of an output stream goes through here. Muxers refuse a decoding time that
// does not increase ("non monotonically increasing dts"): a source whose timestamps step
// back a little (an overlap where recordings were spliced) must not fail the whole
// conversion, so such a packet is moved just behind the previous one.
void TWriter::WriteStreamPacket(OutputStream &Ost, AVPacket *Packet)
{
    // Pictures handed to the encoding stage before this packet come first.
    if (DeferPacket(Ost, Packet))
        return;
    WriteStreamPacketNow(Ost, Packet);
}

void TWriter::WriteStreamPacketNow(OutputStream &Ost, AVPacket *Packet)
{
    CheckOutputGrowth(Ost, Packet);
    if (Packet->dts != AV_NOPTS_VALUE) {
        if (Ost.LastDts != AV_NOPTS_VALUE && Packet->dts <= Ost.LastDts)
            Packet->dts = Ost.LastDts + 1;
        if (Packet->pts != AV_NOPTS_VALUE && Packet->pts < Packet->dts)
            Packet->pts = Packet->dts;
        Ost.LastDts = Packet->dts;
    }
    int64_t start = Packet->pts != AV_NOPTS_VALUE ? Packet->pts : Packet->dts;
    if (start != AV_NOPTS_VALUE)
        Ost.RunningPts = std::max(Ost.RunningPts, start + Packet->duration);
    WriteFrame(Engine.OutputFiles[Ost.FileIndex], Packet, Ost.Encoder);
}

bool TWriter::DeferPacket(OutputStream &Ost, const AVPacket *Packet)
{
    PacketSlot *slot = Waiting.DeferralSlot();
    if (!slot)
        return false;
    AVPacket *kept = ff.av_packet_clone(Packet);
    if (!kept)
        throw TranscodeException("av_mallocz fail");
    slot->Packets.push_back({&Ost, kept});
    return true;
}

void TWriter::WriteWaitingPackets(bool All)
{
    RunStage(
        [this, All](std::unique_ptr<PacketSlot> &Next) {
            // The output stage waits for the head slot when too many wait.
            Next = Waiting.TakeHead(All || Waiting.Waiting() > WaitingSlotLimit);
            return Next != nullptr;
        },
        *this);
}

bool TWriter::Work(std::unique_ptr<PacketSlot> &Slot)
{
    if (Slot->Error)
        std::rethrow_exception(Slot->Error);
    for (PacketSlot::Waiting &waiting : Slot->Packets) {
        if (Slot->FromEncoder) {
            Engine.Run->Encoder.CountVideoPacket(*waiting.Ost, waiting.Packet);
            TimeEncodedPacket(*waiting.Ost, waiting.Packet);
        }
        WriteStreamPacketNow(*waiting.Ost, waiting.Packet);
    }
    return true;
}

void TWriter::WriteFrame(AVFormatContext *Output, AVPacket *Packet, AVCodecContext *Encoder)
{
    (void)Encoder;   // no bitstream-filter chain is ever set up
    int result = ff.av_interleaved_write_frame(Output, Packet);
    // A failed write of the buffered bytes (a full disk) shows in the I/O context.
    if (result >= 0 && Output->pb && Output->pb->error < 0)
        result = Output->pb->error;
    if (result < 0)
        throw TranscodeException(engine_text::ErrorText("av_interleaved_write_frame()", result));
    Written++;
}

void TWriter::WriteTrailers()
{
    for (int i = 0; i < Engine.OutputFileCount; ++i) {
        AVFormatContext *output = Engine.OutputFiles[i];
        int result = ff.av_write_trailer(output);
        // The trailer may sit in the I/O buffer: only its flush tells whether it was written.
        if (result >= 0 && output->pb) {
            ff.avio_flush(output->pb);
            result = output->pb->error;
        }
        if (result < 0)
            throw TranscodeException(engine_text::ErrorText(output->url, result));
    }
}

void TWriter::TimeEncodedPacket(const TCustomTranscoder::OutputStream &Ost, AVPacket *Packet)
{
    Packet->stream_index = Ost.Index;
    ff.av_packet_rescale_ts(Packet, Ost.Encoder->time_base, Ost.Stream->time_base);
}

void TWriter::WriteEncodedPacket(TCustomTranscoder::OutputStream &Ost, AVPacket *Packet)
{
    TimeEncodedPacket(Ost, Packet);
    WriteStreamPacket(Ost, Packet);
    ff.av_packet_unref(Packet);
}

} // namespace stages
