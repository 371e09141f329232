// Where the reading stage's packets come from: in turn from the input whose output lags
// most, or straight on from the one input.
#include "stages/PacketSource.h"

#include "EngineText.h"
#include "RunRecords.h"
#include "stages/ReadStage.h"
#include "stages/ReportStage.h"

namespace stages {

namespace {

// Frame limits per stream kind: video, audio, data, subtitle.
int FrameLimitIndex(AVMediaType Kind)
{
    // Maps the four stream kinds to indexes 0 to 3 of MaxFrames, in FFmpeg's enum order; any other
    // kind, such as attachments, gets -1 and has no frame limit.
    return Kind >= AVMEDIA_TYPE_VIDEO && Kind <= AVMEDIA_TYPE_SUBTITLE ? static_cast<int>(Kind) : -1;
}

} // namespace

bool TPacketSource::NextInTurn(TReadPacket &Next)
{
    // When one input ends, Read returns false and the loop chooses again among the inputs left;
    // with OptShortest, the first input to end ends the run.
    for (;;) {
        Engine.Reporter->ReportWhenDue();
        if (Stopped())
            return false;
        double minOutputTime = 0;
        const int fileIndex = ChooseInputFile(minOutputTime);
        // RecordingTime is in microseconds and MinOutputTime in seconds: 10,000,000 becomes 10.0,
        // so reading stops once the slowest output stream has reached 10 s.
        if (fileIndex < 0 || Engine.RecordingTime / 1000000.0 <= minOutputTime || OutputSizeLimitReached())
            return false;
        if (Read(fileIndex, Next))
            return true;
        if (Engine.OptShortest)
            return false;
    }
}

// Only input 0 is read, with no recording-time, frame or size check here.
bool TPacketSource::NextAhead(TReadPacket &Next) { return !Stopped() && Read(0, Next); }

bool TPacketSource::Stopped()
{
    Engine.WaitWhilePaused();
    return Engine.StopRequested;
}

bool TPacketSource::Read(int FileIndex, TReadPacket &Next)
{
    // Every read refills the run's single Packet, and Next points at it, so each packet must be
    // used and unreferenced before the next read.
    if (int result = ff.av_read_frame(Engine.InputFiles[FileIndex], Engine.Run->Packet); result < 0) {
        EndOfInput(FileIndex, result);
        return false;
    }
    Next.File = FileIndex;
    Next.Packet = Engine.Run->Packet;
    return true;
}

bool TPacketSource::OutputSizeLimitReached() const
{
    AVIOContext *firstOutput = Engine.OutputFiles[0]->pb;
    // Seeking by 0 from SEEK_CUR returns the bytes written so far; a LimitFileSize of 0 turns the
    // check off.
    return Engine.LimitFileSize && firstOutput && ff.avio_seek(firstOutput, 0, SEEK_CUR) > Engine.LimitFileSize;
}

void TPacketSource::EndOfInput(int FileIndex, int ReadResult)
{
    const AVFormatContext *context = Engine.InputFiles[FileIndex];
    // The I/O context's own error is preferred when it is a real error rather than end of file.
    int error = context->pb && context->pb->error < 0 && context->pb->error != AVERROR_EOF ? context->pb->error
                                                                                           : ReadResult;
    if (error != AVERROR_EOF && error != AVERROR_INVALIDDATA && error != AVERROR(EAGAIN))
        throw TranscodeException(engine_text::ErrorText(context->url, error));
    Engine.Run->Files[FileIndex].EofReached = 1;
}

int TPacketSource::ChooseInputFile(double &MinOutputTime)
{
    double minInputTime = 1e100;
    MinOutputTime = 1e100;
    int chosen = -1;
    for (auto &ost : Engine.Run->OutputStreams) {
        const auto &ist = *Engine.Run->InputStreams[ost->SourceIndex];
        // A video clock counts frames in the encoder time base, so SyncOpts 250 at 1/25 gives 10
        // s.
        double opts = ost->Encoder->codec_type == AVMEDIA_TYPE_VIDEO
                          ? ost->SyncOpts * av_q2d(ost->Encoder->time_base)
                          : ost->RunningPts * av_q2d(ost->Stream->time_base);
        double ipts = static_cast<double>(ist.Pts);
        if (!Engine.Run->Files[ist.FileIndex].EofReached) {
            if (ipts < minInputTime) {
                minInputTime = ipts;
                // With InputSync the lowest input clock chooses the file; otherwise the lowest
                // output clock does.
                if (Engine.InputSync)
                    chosen = ist.FileIndex;
            }
            if (opts < MinOutputTime) {
                MinOutputTime = opts;
                if (!Engine.InputSync)
                    chosen = ist.FileIndex;
            }
        }
        // The frame limit is checked even for streams whose input has ended.
        int limit = FrameLimitIndex(ost->Encoder->codec_type);
        if (limit >= 0 && ost->FrameNumber >= Engine.MaxFrames[limit])
            return -1;
    }
    return chosen;
}

} // namespace stages
