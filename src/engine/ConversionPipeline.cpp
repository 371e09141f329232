// The pipelined run: the reading stage on a thread of its own feeds the output stage (the
// run's thread), which hands pictures to the encoding stage and writes every packet in
// the order the single-threaded loop would have written it.
#include "ConversionPipeline.h"

#include <algorithm>
#include <utility>

#include "EngineText.h"
#include "stages/EncodeStage.h"
#include "stages/OutputStage.h"
#include "stages/ReadStage.h"

using stages::EncodeTask;
using stages::PacketSlot;
using stages::Unit;

namespace {

// The reading stage leaves when the output stage has gone.
struct StageAborted {};

// Units for the output stage's thread: each keeps its own picture, samples or packet.
class ToOutputThread : public stages::TUnitSink {
public:
    explicit ToOutputThread(stages::BoundedQueue<Unit> &Queue) : Queue(Queue) {}
    void Take(Unit &&Work) override
    {
        Work.Keep();
        if (!Queue.Push(std::move(Work)))
            throw StageAborted();
    }

private:
    stages::BoundedQueue<Unit> &Queue;
};

// Pictures for the encoding stage's thread.
class ToEncoderThread : public stages::TTaskSink {
public:
    explicit ToEncoderThread(stages::BoundedQueue<EncodeTask> &Queue) : Queue(Queue) {}
    void Take(EncodeTask &&Task) override
    {
        if (!Queue.Push(std::move(Task)))
            throw TranscodeException("Video encoding failed");
    }

private:
    stages::BoundedQueue<EncodeTask> &Queue;
};

} // namespace

void TCustomTranscoder::RunPipeline::AbortAndJoin()
{
    Units.Abort();
    Encoding.Abort();
    if (Reader.joinable())
        Reader.join();
    if (Encoder.joinable())
        Encoder.join();
}

// Stages pay off only with a second core the conversion may use (several conversions at
// once share the cores through their thread counts), and only where the output does not
// decide how far the input is read: one input, no recording-time, frame-count or
// file-size limit, no real-time reading, no subtitle to encode, and each output stream
// timed by its own source.
bool TCustomTranscoder::PipelineSuits() const
{
    const bool wanted = Pipelined > 0 || (Pipelined < 0 && ThreadCount != 1);
    if (!wanted || std::thread::hardware_concurrency() < 2 || InputFileCount != 1 || InputRateEmu[0] ||
        RecordingTime != MaxRecordingTime || LimitFileSize != 0)
        return false;
    if (std::any_of(std::begin(MaxFrames), std::end(MaxFrames), [](int32_t limit) { return limit != INT32_MAX; }))
        return false;
    for (const auto &ist : Run->InputStreams)
        if (ist->RateEmu || (ist->DecodingNeeded && ist->Decoder && ist->Decoder->codec_type == AVMEDIA_TYPE_SUBTITLE))
            return false;
    for (const auto &ost : Run->OutputStreams)
        if (ost->SyncIndex != ost->SourceIndex)
            return false;
    return true;
}

void TCustomTranscoder::RunPipelined()
{
    RunPipeline pipeline;
    for (const auto &ist : Run->InputStreams)
        pipeline.Clocks.push_back(*ist);
    // Every stage logs; the lines of the helper threads reach the owner from this one,
    // between the units, so that the owner hears one line at a time.
    RunLog.HoldOthers();
    // The hand-overs outlive the threads that use them: they are joined in Ending.
    Run->Clocks.clear();
    for (InputStream &clock : pipeline.Clocks)
        Run->Clocks.push_back(&clock);
    stages::TOutputStage output(*this);
    ToOutputThread handOver(pipeline.Units);
    ToEncoderThread encode(pipeline.Encoding);
    Stages = &pipeline;
    RanPipelined = true;
    struct Ending {
        TCustomTranscoder &Engine;
        RunPipeline &Pipeline;
        ~Ending()
        {
            Pipeline.AbortAndJoin();
            Engine.RunLog.StopHolding();
            // A failing run's failure is on its way: an owner's hook that throws must not
            // end the process here. The lines of a run that went well were delivered.
            try {
                Engine.DeliverHeldLines();
            } catch (...) {
            }
            Engine.Stages = nullptr;
            Engine.Run->Downstream = nullptr;
            Engine.Run->Encoding = nullptr;
            Engine.Run->Clocks.clear();
        }
    } ending{*this, pipeline};

    Run->Downstream = &handOver;
    Run->Encoding = &encode;
    pipeline.Encoder = std::thread([this] { EncodingStage(); });
    pipeline.Reader = std::thread([this] { ReadingStage(); });
    stages::RunStage(
        [this, &pipeline](Unit &Next) {
            DeliverHeldLines();
            return pipeline.Units.Pop(Next);
        },
        output);
    pipeline.AbortAndJoin();
    RunLog.StopHolding();
    DeliverHeldLines();
}

void TCustomTranscoder::RunInTurn()
{
    Run->Clocks.clear();
    for (const auto &ist : Run->InputStreams)
        Run->Clocks.push_back(ist.get());
    stages::TOutputStage output(*this);
    stages::TOutputInTurn handOver(output);
    stages::TEncodeInTurn encode(Run->Encoder, Run->Writer);
    Run->Downstream = &handOver;
    Run->Encoding = &encode;
    struct Ending {
        TranscodeRun &Run;
        ~Ending()
        {
            Run.Downstream = nullptr;
            Run.Encoding = nullptr;
            Run.Clocks.clear();
        }
    } ending{*Run};
    output.Open();
    ReadLoop();
    output.Close();
}

// ---------------------------------------------------------------------------- reading stage

void TCustomTranscoder::ReadingStage()
{
    HelperThreadStarts(0);
    try {
        stages::TReadStage reading(*this);
        stages::RunStage([this](stages::TReadPacket &Next) { return ReadAhead(Next); }, reading);
        Unit end;
        end.What = Unit::End;
        Stages->Units.Push(std::move(end));
    } catch (const StageAborted &) {
    } catch (...) {
        Unit failure;
        failure.What = Unit::Failure;
        failure.Error = std::current_exception();
        Stages->Units.Push(std::move(failure));
    }
    HelperThreadEnds(0);
}

// The one input is read straight on: the output streams' clocks, which would choose
// between inputs, belong to the output stage.
bool TCustomTranscoder::ReadAhead(stages::TReadPacket &Next)
{
    AVFormatContext *input = InputFiles[0];
    WaitWhilePaused();
    if (StopRequested)
        return false;
    if (int result = ff.av_read_frame(input, Run->Packet); result < 0) {
        EndOfInput(0, result);
        return false;
    }
    Next.File = 0;
    Next.Packet = Run->Packet;
    return true;
}

void TCustomTranscoder::HandOver(Unit &&Work) { Run->Downstream->Take(std::move(Work)); }

// ---------------------------------------------------------------------------- encoding stage

void TCustomTranscoder::EncodingStage()
{
    HelperThreadStarts(1);
    stages::RunStage(Stages->Encoding, Run->Encoder);
    HelperThreadEnds(1);
}
