// The scheduler's two ways of running a run's stages: on three threads joined by bounded
// queues, or in turn on the run's thread.
#include "run/Scheduler.h"

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include "RunRecords.h"
#include "stages/EncodeStage.h"
#include "stages/OutputStage.h"
#include "stages/PacketSource.h"
#include "stages/ReadStage.h"

using stages::EncodeTask;
using stages::Unit;

namespace run {

// One pipelined run's shared state; the threads are joined before it goes.
struct TScheduler::TPipeline {
    stages::BoundedQueue<stages::Unit> Units{stages::UnitQueueCapacity};
    stages::BoundedQueue<stages::EncodeTask> Encoding{stages::WaitingSlotLimit};
    // The output stage's copies of the input streams: their clocks follow the units.
    std::vector<TCustomTranscoder::InputStream> Clocks;
    std::thread Reader, Encoder;

    void AbortAndJoin();
};

void TScheduler::Run()
{
    Engine.RanPipelined = false;
    if (PipelineSuits())
        RunPipelined();
    else
        RunInTurn();
}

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

void TScheduler::TPipeline::AbortAndJoin()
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
bool TScheduler::PipelineSuits() const
{
    const bool wanted = Engine.Pipelined > 0 || (Engine.Pipelined < 0 && Engine.ThreadCount != 1);
    if (!wanted || std::thread::hardware_concurrency() < 2 || Engine.InputFileCount != 1 || Engine.InputRateEmu[0] ||
        Engine.RecordingTime != MaxRecordingTime || Engine.LimitFileSize != 0)
        return false;
    if (std::any_of(std::begin(Engine.MaxFrames), std::end(Engine.MaxFrames), [](int32_t limit) { return limit != INT32_MAX; }))
        return false;
    for (const auto &ist : Engine.Run->InputStreams)
        if (ist->RateEmu || (ist->DecodingNeeded && ist->Decoder && ist->Decoder->codec_type == AVMEDIA_TYPE_SUBTITLE))
            return false;
    for (const auto &ost : Engine.Run->OutputStreams)
        if (ost->SyncIndex != ost->SourceIndex)
            return false;
    return true;
}

void TScheduler::RunPipelined()
{
    TPipeline pipeline;
    for (const auto &ist : Engine.Run->InputStreams)
        pipeline.Clocks.push_back(*ist);
    // Every stage logs; the lines of the helper threads reach the owner from this one,
    // between the units, so that the owner hears one line at a time.
    Engine.RunLog.HoldOthers();
    // The hand-overs outlive the threads that use them: they are joined in Ending.
    std::vector<TCustomTranscoder::InputStream *> copies;
    for (TCustomTranscoder::InputStream &clock : pipeline.Clocks)
        copies.push_back(&clock);
    Engine.Run->Clock.Follow(std::move(copies));
    stages::TOutputStage output(Engine);
    ToOutputThread handOver(pipeline.Units);
    ToEncoderThread encode(pipeline.Encoding);
    Engine.RanPipelined = true;
    struct Ending {
        TCustomTranscoder &Engine;
        TPipeline &Pipeline;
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
            Engine.Run->Downstream = nullptr;
            Engine.Run->Encoding = nullptr;
            Engine.Run->Clock.Forget();
        }
    } ending{Engine, pipeline};

    Engine.Run->Downstream = &handOver;
    Engine.Run->Encoding = &encode;
    pipeline.Encoder = std::thread([this, &pipeline] { EncodingStage(pipeline); });
    pipeline.Reader = std::thread([this, &pipeline] { ReadingStage(pipeline); });
    stages::RunStage(
        [this, &pipeline](Unit &Next) {
            Engine.DeliverHeldLines();
            return pipeline.Units.Pop(Next);
        },
        output);
    pipeline.AbortAndJoin();
    Engine.RunLog.StopHolding();
    Engine.DeliverHeldLines();
}

void TScheduler::RunInTurn()
{
    std::vector<TCustomTranscoder::InputStream *> inputs;
    for (const auto &ist : Engine.Run->InputStreams)
        inputs.push_back(ist.get());
    Engine.Run->Clock.Follow(std::move(inputs));
    stages::TOutputStage output(Engine);
    stages::TOutputInTurn handOver(output);
    stages::TEncodeInTurn encode(Engine.Run->Encoder, Engine.Run->Writer);
    Engine.Run->Downstream = &handOver;
    Engine.Run->Encoding = &encode;
    struct Ending {
        TCustomTranscoder::TranscodeRun &Run;
        ~Ending()
        {
            Run.Downstream = nullptr;
            Run.Encoding = nullptr;
            Run.Clock.Forget();
        }
    } ending{*Engine.Run};
    output.Open();
    stages::TReadStage reading(Engine);
    stages::TPacketSource source(Engine);
    stages::RunStage([&source](stages::TReadPacket &Next) { return source.NextInTurn(Next); }, reading);
    output.Close();
}

// ---------------------------------------------------------------------------- reading stage

void TScheduler::ReadingStage(TPipeline &Pipeline)
{
    Engine.HelperThreadStarts(0);
    try {
        stages::TReadStage reading(Engine);
        stages::TPacketSource input(Engine);
        stages::RunStage([&input](stages::TReadPacket &Next) { return input.NextAhead(Next); }, reading);
        Unit end;
        end.What = Unit::End;
        Pipeline.Units.Push(std::move(end));
    } catch (const StageAborted &) {
    } catch (...) {
        Unit failure;
        failure.What = Unit::Failure;
        failure.Error = std::current_exception();
        Pipeline.Units.Push(std::move(failure));
    }
    Engine.HelperThreadEnds(0);
}

// ---------------------------------------------------------------------------- encoding stage

void TScheduler::EncodingStage(TPipeline &Pipeline)
{
    Engine.HelperThreadStarts(1);
    stages::RunStage(Pipeline.Encoding, Engine.Run->Encoder);
    Engine.HelperThreadEnds(1);
}

} // namespace run
