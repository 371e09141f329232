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
        if (ost->SyncInput != Run->InputStreams[ost->SourceIndex].get())
            return false;
    return true;
}

void TCustomTranscoder::RunPipelined()
{
    RunPipeline pipeline;
    for (const auto &ist : Run->InputStreams)
        pipeline.Clocks.push_back(*ist);
    for (auto &ost : Run->OutputStreams) {
        pipeline.SyncInputs.push_back(ost->SyncInput);
        ost->SyncInput = &pipeline.Clocks[ost->SyncInput->TableIndex];
    }
    // Every stage logs; the owner hears one message at a time, as from a single thread.
    if (LogHook) {
        pipeline.OwnerLog = std::move(LogHook);
        LogHook = [&pipeline](TCustomTranscoder *Sender, int Level, const std::string &Text) {
            std::lock_guard lock(pipeline.LogLock);
            pipeline.OwnerLog(Sender, Level, Text);
        };
    }
    Stages = &pipeline;
    RanPipelined = true;
    struct Ending {
        TCustomTranscoder &Engine;
        RunPipeline &Pipeline;
        ~Ending()
        {
            Pipeline.AbortAndJoin();
            if (Pipeline.OwnerLog)
                Engine.LogHook = std::move(Pipeline.OwnerLog);
            for (size_t i = 0; i < Engine.Run->OutputStreams.size(); ++i)
                Engine.Run->OutputStreams[i]->SyncInput = Pipeline.SyncInputs[i];
            Engine.Stages = nullptr;
        }
    } ending{*this, pipeline};

    pipeline.Encoder = std::thread([this] { EncodingStage(); });
    pipeline.Reader = std::thread([this] { ReadingStage(); });
    stages::TOutputStage output(*this);
    stages::RunStage(pipeline.Units, output);
}

void TCustomTranscoder::HandleUnit(Unit &Work)
{
    InputStream &clock = Stages->Clocks[Work.Source];
    clock.Pts = Work.Pts;
    clock.NextPts = Work.NextPts;
    clock.Quality = Work.Quality;
    clock.DecodedChannels = Work.DecodedChannels;
    clock.DecodedRate = Work.DecodedRate;
    switch (Work.What) {
    case Unit::Video: DeliverVideo(clock, Work.Picture); break;
    case Unit::Audio: DeliverAudio(clock, Work.Samples.data(), static_cast<int>(Work.Samples.size())); break;
    case Unit::Copy: DeliverCopy(clock, Work.Packet); break;
    case Unit::Flush: FlushEncoders(clock); break;
    case Unit::Failure: std::rethrow_exception(Work.Error);
    case Unit::End: break;
    }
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

// The clock of Ist as the output stage must see it with the unit.
static Unit UnitOf(Unit::Kind What, const TCustomTranscoder::InputStream &Ist)
{
    Unit unit;
    unit.What = What;
    unit.Source = Ist.TableIndex;
    unit.Pts = Ist.Pts;
    unit.NextPts = Ist.NextPts;
    unit.Quality = Ist.Quality;
    unit.DecodedChannels = Ist.DecodedChannels;
    unit.DecodedRate = Ist.DecodedRate;
    return unit;
}

void TCustomTranscoder::HandOver(Unit &&Work)
{
    if (!Stages->Units.Push(std::move(Work)))
        throw StageAborted();
}

namespace {

// Whether every plane of Picture lies in one of its own buffers: the frame stage may
// point them at the engine's working copy, which the next picture overwrites.
bool PlanesOwned(const AVFrame *Picture)
{
    for (int plane = 0; plane < AV_NUM_DATA_POINTERS && Picture->data[plane]; ++plane) {
        bool inside = false;
        for (const AVBufferRef *buffer : Picture->buf)
            if (buffer && Picture->data[plane] >= buffer->data && Picture->data[plane] < buffer->data + buffer->size)
                inside = true;
        if (!inside)
            return false;
    }
    return true;
}

// A reference to Picture that stays valid after the reading stage moves on.
AVFrame *KeptPicture(const AVFrame *Picture)
{
    AVFrame *kept = ff.av_frame_alloc();
    if (!kept)
        throw TranscodeException("av_mallocz fail");
    bool made = PlanesOwned(Picture) ? ff.av_frame_ref(kept, Picture) >= 0 : [&] {
        kept->format = Picture->format;
        kept->width = Picture->width;
        kept->height = Picture->height;
        return ff.av_frame_get_buffer(kept, 0) >= 0 && ff.av_frame_copy(kept, Picture) >= 0 &&
               ff.av_frame_copy_props(kept, Picture) >= 0;
    }();
    if (!made) {
        ff.av_frame_free(&kept);
        throw TranscodeException("av_mallocz fail");
    }
    return kept;
}

} // namespace

void TCustomTranscoder::PassVideo(InputStream &Ist, AVFrame *Picture)
{
    if (!Stages)
        return DeliverVideo(Ist, Picture);
    Unit unit = UnitOf(Unit::Video, Ist);
    unit.Picture = KeptPicture(Picture);
    HandOver(std::move(unit));
}

void TCustomTranscoder::PassAudio(InputStream &Ist, const uint8_t *Samples, int Size)
{
    if (!Stages)
        return DeliverAudio(Ist, Samples, Size);
    Unit unit = UnitOf(Unit::Audio, Ist);
    unit.Samples.assign(Samples, Samples + Size);
    HandOver(std::move(unit));
}

void TCustomTranscoder::PassCopy(InputStream &Ist, AVPacket *Packet)
{
    if (!Stages)
        return DeliverCopy(Ist, Packet);
    Unit unit = UnitOf(Unit::Copy, Ist);
    unit.Packet = ff.av_packet_clone(Packet);
    if (!unit.Packet)
        throw TranscodeException("av_mallocz fail");
    HandOver(std::move(unit));
}

void TCustomTranscoder::PassFlush(InputStream &Ist)
{
    if (!Stages)
        return FlushEncoders(Ist);
    HandOver(UnitOf(Unit::Flush, Ist));
}

// ---------------------------------------------------------------------------- encoding stage

void TCustomTranscoder::EncodingStage()
{
    HelperThreadStarts(1);
    stages::TEncodeStage encoding(*this, Run->Writer.Slots());
    stages::RunStage(Stages->Encoding, encoding);
    HelperThreadEnds(1);
}

// ---------------------------------------------------------------------------- output stage

void TCustomTranscoder::EncodeLater(OutputStream &Ost, AVFrame *Picture)
{
    PacketSlot *slot = Run->Writer.AddEncoderSlot(&Ost);
    if (!Stages->Encoding.Push(EncodeTask(slot, Picture)))
        throw TranscodeException("Video encoding failed");
}
