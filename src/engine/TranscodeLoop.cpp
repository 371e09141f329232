// The read loop on one thread: choose the input whose output lags most and hand its next
// packet to the reading stage; the longest time one picture may stand for; the run's end:
// trailers and end messages.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "EngineText.h"
#include "MediaLimits.h"
#include "RunRecords.h"
#include "stages/ReadStage.h"
#include "stages/ReportStage.h"

using engine_text::Printf;

namespace {

// Frame limits per stream kind: video, audio, data, subtitle.
int FrameLimitIndex(AVMediaType Kind)
{
    return Kind >= AVMEDIA_TYPE_VIDEO && Kind <= AVMEDIA_TYPE_SUBTITLE ? static_cast<int>(Kind) : -1;
}

} // namespace

// The run on one thread: the reading stage is fed packet by packet from the input whose
// output lags most, until the inputs, the recording time or the size limit end it.
void TCustomTranscoder::ReadLoop()
{
    stages::TReadStage reading(*this);
    stages::RunStage([this](stages::TReadPacket &Next) { return ReadInTurn(Next); }, reading);
}

bool TCustomTranscoder::ReadInTurn(stages::TReadPacket &Next)
{
    for (;;) {
        Reporter->ReportWhenDue();
        WaitWhilePaused();
        if (StopRequested)
            return false;
        double minOutputTime = 0;
        int fileIndex = ChooseInputFile(minOutputTime);
        if (fileIndex < 0 || RecordingTime / 1000000.0 <= minOutputTime)
            return false;
        AVIOContext *firstOutput = OutputFiles[0]->pb;
        if (LimitFileSize && firstOutput && ff.avio_seek(firstOutput, 0, SEEK_CUR) > LimitFileSize)
            return false;
        if (int result = ff.av_read_frame(InputFiles[fileIndex], Run->Packet); result < 0) {
            EndOfInput(fileIndex, result);
            if (OptShortest)
                return false;
            continue;
        }
        Next.File = fileIndex;
        Next.Packet = Run->Packet;
        return true;
    }
}

// The reading of a file has ended. The end of its data, or data that no demuxer can read
// on from, ends that input; an error of the system (a disk, a network) fails the run.
void TCustomTranscoder::EndOfInput(int FileIndex, int ReadResult)
{
    const AVFormatContext *context = InputFiles[FileIndex];
    int error = context->pb && context->pb->error < 0 && context->pb->error != AVERROR_EOF ? context->pb->error
                                                                                           : ReadResult;
    if (error != AVERROR_EOF && error != AVERROR_INVALIDDATA && error != AVERROR(EAGAIN))
        throw TranscodeException(engine_text::ErrorText(context->url, error));
    Run->Files[FileIndex].EofReached = 1;
}

int TCustomTranscoder::ChooseInputFile(double &MinOutputTime)
{
    double minInputTime = 1e100;
    MinOutputTime = 1e100;
    int chosen = -1;
    for (auto &ost : Run->OutputStreams) {
        const InputStream &ist = *Run->InputStreams[ost->SourceIndex];
        double opts = ost->Encoder->codec_type == AVMEDIA_TYPE_VIDEO
                          ? ost->SyncOpts * av_q2d(ost->Encoder->time_base)
                          : ost->RunningPts * av_q2d(ost->Stream->time_base);
        double ipts = static_cast<double>(ist.Pts);
        if (!Run->Files[ist.FileIndex].EofReached) {
            if (ipts < minInputTime) {
                minInputTime = ipts;
                if (InputSync)
                    chosen = ist.FileIndex;
            }
            if (opts < MinOutputTime) {
                MinOutputTime = opts;
                if (!InputSync)
                    chosen = ist.FileIndex;
            }
        }
        int limit = FrameLimitIndex(ost->Encoder->codec_type);
        if (limit >= 0 && ost->FrameNumber >= MaxFrames[limit])
            return -1;
    }
    return chosen;
}

void TCustomTranscoder::FinishRun()
{
    // A stopped run keeps what it has; a run that ended by itself must have written.
    if (Run->Writer.PacketsWritten() == 0 && !StopRequested)
        throw TranscodeException(NothingReadMessage());
    Run->Writer.WriteTrailers();
    Reporter->PrintReport(true);
    CloseRunCodecs();
    CloseOutputFiles();
    FinishMp4Tracks();
    KeepChapterLanguages();
    Finished = !StopRequested;
    if (Finished) {
        EndMessage = ShortInputMessage();
        InputEndedEarly = !EndMessage.empty();
        if (!EndMessage.empty() && Verbose >= elError)
            Log(elError, EndMessage);
        if (Run->TurnNotKept)
            EndMessage = EndMessage.empty() ? TurnNotKeptMessage : EndMessage + "; " + TurnNotKeptMessage;
    }
}

int64_t TCustomTranscoder::LongestFrameDuration() const
{
    double threshold = std::isfinite(DtsDeltaThreshold) ? std::clamp(double(DtsDeltaThreshold), 1.0, 1e6) : 10.0;
    return static_cast<int64_t>(threshold * AV_TIME_BASE);
}
