// The video-encoding stage: one picture (or the flush) at a time, its packets kept in
// its slot for the output stage; the hand-over of pictures, and what the report and the
// statistics files keep of them.
#include "stages/EncodeStage.h"

#include "RunRecords.h"
#include "stages/ReportStage.h"

namespace stages {

bool TEncodeStage::Work(EncodeTask &Task)
{
    PacketSlot &slot = *Task.Slot;
    TCustomTranscoder::OutputStream &ost = *slot.Ost;
    try {
        const int64_t start = ff.av_gettime_relative();
        const int64_t allowance = Engine.StopFlushAllowance;
        if (Task.Picture ? Engine.StopDeadline.CutsOff(ost.Pace, allowance)
                         : !Engine.StopDeadline.FlushFits(ost.Pace, allowance)) {
            // Past a stop's deadline the pictures still queued are dropped, and a flush
            // that would not fit is not begun (StopDeadline.cpp).
        } else if (ff.avcodec_send_frame(ost.Encoder, Task.Picture) < 0) {
            // A flush the encoder refuses has nothing to give, as in the single-threaded loop.
            if (Task.Picture)
                throw TranscodeException("Video encoding failed");
        } else {
            int result;
            for (;;) {
                AVPacket *packet = ff.av_packet_alloc();
                if (!packet)
                    throw TranscodeException("av_mallocz fail");
                if ((result = ff.avcodec_receive_packet(ost.Encoder, packet)) < 0) {
                    ff.av_packet_free(&packet);
                    break;
                }
                slot.Packets.push_back({&ost, packet});
                KeepPassStatistics(ost, packet);
                ost.Pace.PacketsTaken++;
            }
            if (result != AVERROR(EAGAIN) && result != AVERROR_EOF)
                throw TranscodeException("Video encoding failed");
            if (Task.Picture)
                ost.Pace.PicturesGiven++;
            ost.Pace.Microseconds += ff.av_gettime_relative() - start;
        }
    } catch (...) {
        slot.Error = std::current_exception();
    }
    Slots.MarkReady(&slot);
    return true;
}

void TEncodeStage::EncodePicture(OutputStream &Ost, AVFrame *Frame)
{
    AVFrame *picture = ff.av_frame_alloc();
    if (!picture)
        throw TranscodeException("av_mallocz fail");
    ff.av_frame_move_ref(picture, Frame);
    EncodeLater(Ost, picture);
}

void TEncodeStage::FlushVideoEncoder(OutputStream &Ost) { EncodeLater(Ost, nullptr); }

void TEncodeStage::EncodeLater(OutputStream &Ost, AVFrame *Picture)
{
    PacketSlot *slot = Slots.AddEncoderSlot(&Ost);
    Engine.Run->Encoding->Take(EncodeTask(slot, Picture));
}

void TEncodeStage::CountVideoPacket(OutputStream &Ost, const AVPacket *Packet)
{
    TReportStage::RecordQualityStats(Ost, Packet);
    Engine.Reporter->Counts.VideoBytes += Packet->size;
    if (Engine.VStatsFileName)
        Engine.Reporter->DoVideoStats(Ost, Packet->size);
}

void TEncodeStage::KeepPassStatistics(OutputStream &Ost, AVPacket *Packet)
{
    if (Ost.LogFile && Ost.Encoder->stats_out)
        ff.my_fprintf(Ost.LogFile, "%s", Ost.Encoder->stats_out);
    if (Packet->duration == 0)
        Packet->duration = 1;
}

} // namespace stages
