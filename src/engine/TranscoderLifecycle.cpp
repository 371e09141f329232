// The engine's life: creation, reset, the library option templates, release of all it
// holds, the start checks, the run on the caller's or a worker thread, stop and pause.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "MediaLibraries.h"
#include "TranscodeThread.h"
#include "Transcoder.h"
#include "stages/ReportStage.h"

// Returns one recursive mutex shared by every caller in the program, built on the first call;
// because it is recursive, a thread that already holds it may lock it again without blocking
// itself.
std::recursive_mutex &CodecLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Reporter is built in the member initializer, before the body runs, because ResetSettings clears
// Reporter->Counts through that pointer.
TCustomTranscoder::TCustomTranscoder() : Reporter(std::make_unique<stages::TReportStage>(*this))
{
    ResetSettings();
}

TCustomTranscoder::~TCustomTranscoder()
{
    // Workers are stopped and joined first, so no run is still inside RunConversion, which also
    // calls CleanupEngine, while the destructor frees the same files and buffers.
    StopAndAwaitWorker();
    CleanupEngine();
}

int TCustomTranscoder::DuplicatedPictures() const { return Reporter->Counts.Duplicated; }

int TCustomTranscoder::DroppedPictures() const { return Reporter->Counts.Dropped; }

void TCustomTranscoder::StopAndAwaitWorker()
{
    RequestStop();
    // Joined outside WorkerLock: a worker ending its run takes it to clear WorkerThread.
    // Repeated while joining brought new workers (an end notice asked for meanwhile).
    for (;;) {
        std::vector<std::unique_ptr<TTranscodeThread>> workers;
        {
            std::lock_guard lock(WorkerLock);
            workers.swap(Workers);
        }
        if (workers.empty())
            return;
        for (auto &worker : workers)
            worker->Join();
    }
}

TTranscodeThread *TCustomTranscoder::AddWorker(std::function<void()> Body, TThreadPriority Priority)
{
    // Ended workers are moved here and destroyed only after WorkerLock is released, so their joins
    // never happen under the lock a finishing worker may need.
    std::vector<std::unique_ptr<TTranscodeThread>> ended;
    TTranscodeThread *worker = nullptr;
    {
        std::lock_guard lock(WorkerLock);
        auto finished = std::stable_partition(Workers.begin(), Workers.end(),
                                              [](const auto &w) { return !w->Ended(); });
        std::move(finished, Workers.end(), std::back_inserter(ended));
        Workers.erase(finished, Workers.end());
        Workers.push_back(std::make_unique<TTranscodeThread>(std::move(Body), Priority));
        // The pointer stays valid while the worker sits in Workers; the thread comes back not yet
        // resumed, so NotifyTerminatedOnWorker resumes it at once and StartConversion leaves that
        // to its caller.
        worker = Workers.back().get();
    }
    ended.clear();   // each joins its thread, whose body has already ended
    return worker;
}

void TCustomTranscoder::NotifyTerminatedOnWorker(TThreadPriority Priority)
{
    // Runs the end notice on a new worker at the given priority, so the terminate hook runs off
    // the calling thread.
    AddWorker([this] { NotifyTerminated(); }, Priority)->Resume();
}

void TCustomTranscoder::ResetSettings()
{
    // Assigning a default TranscoderSettings to the base part returns every option field to its
    // default in one step.
    static_cast<TranscoderSettings &>(*this) = TranscoderSettings{};
    ForgetSourceValues();
    LogDemand.Release();
    Reporter->Counts.Clear();
    BitBufferSize = 262144;
    BitBuffer = nullptr;
    ResetFrameHookState();
    ExceptionRaised = false;
}

void TCustomTranscoder::InitEngine()
{
    if (!binding::MediaLibrariesLoaded())
        return;
    engine_log::KeepEncoderPrintingToErrors();
    // CleanupEngine must come before ResetSettings: it frees the buffers and contexts the old
    // settings still point at, which the reset would only forget.
    CleanupEngine();
    ResetSettings();
    Running = false;
    StopRequested = false;
    StopDeadline.Clear();
    Finished = false;
    Terminated = false;
    TotalDuration = -1;
    {
        std::lock_guard lock(PauseLock);
        PauseGateClosed = false;
    }
    Library.Create(SwsFlags);
}

void TCustomTranscoder::CleanupEngine()
{
    if (!binding::MediaLibrariesLoaded())
        return;
    Library.Release();

    for (int i = 0; i < MaxFiles; ++i) {
        AVFormatContext *&output = OutputFiles[i];
        if (!output)
            continue;
        // Formats flagged AVFMT_NOFILE have no I/O context of their own, so pb is closed only for
        // the others; avio_closep also nulls it.
        if (output->pb && !(output->oformat && (output->oformat->flags & AVFMT_NOFILE)))
            ff.avio_closep(&output->pb);
        // The file is removed after its handle is closed and before avformat_free_context frees
        // the url string read here.
        if (OutputToRemove(i))
            std::remove(output->url);
        ff.avformat_free_context(output);
        output = nullptr;
        OutputFileStates[i] = {};
    }
    OutputFileCount = 0;
    ReleaseFileCodecs();
    for (AVFormatContext *&input : InputFiles)
        if (input)
            ff.avformat_close_input(&input);
    InputFileCount = 0;
    ForgetSourceValues();

    // av_freep frees and nulls each pointer, so a second CleanupEngine, as when the destructor
    // follows a run's own, frees nothing twice.
    ff.av_freep(&IntraMatrix);
    ff.av_freep(&InterMatrix);
    Reporter->CloseStatistics();
    ff.av_freep(&VStatsFileName);
    ff.av_freep(&VideoCodecName);
    ff.av_freep(&AudioCodecName);
    ff.av_freep(&SubtitleCodecName);
    ff.av_freep(&VideoStandard);
    ff.av_freep(&VideoRcOverrideString);
    AudioLanguage.clear();
    SubtitleLanguage.clear();

    ff.av_freep(&BitBuffer);
    ReleaseFrameHooks();
}

TTranscodeThread *TCustomTranscoder::StartConversion(bool Threaded, TThreadPriority Priority)
{
    // Terminated stays true after any end notice until InitEngine clears it, so each new run needs
    // InitEngine first; a refused start returns nullptr and sends no notice.
    if (Running || Terminated)
        return nullptr;
    const char *missing = OutputFileCount <= 0 ? "Must supply at least one output file"
                          : InputFileCount == 0 ? "Must supply at least one input file"
                                                : nullptr;
    if (missing) {
        // Ends like a run that failed at once: the message, the end notice, nothing kept.
        CleanupEngine();
        ReportException(missing);
        NotifyTerminated();
        return nullptr;
    }

    Running = true;
    StopRequested = false;
    StopDeadline.Clear();
    Finished = false;
    Terminated = false;
    if (!Threaded) {
        RunConversion();
        return nullptr;
    }
    TTranscodeThread *worker = AddWorker([this] { RunConversion(); }, Priority);
    std::lock_guard lock(WorkerLock);
    // Recorded so RequestStop can resume the worker if the caller never does; NotifyTerminated
    // clears it at the run's end.
    WorkerThread = worker;
    return worker;
}

void TCustomTranscoder::RunConversion()
{
    Finished = false;
    EndMessage.clear();
    InputEndedEarly = false;
    try {
        // RunHook, when set, replaces Transcode entirely; any exception from either becomes the
        // engine's error message, so CleanupEngine and the end notice follow every run.
        if (RunHook)
            RunHook(*this);
        else
            Transcode();
    } catch (const std::exception &error) {
        ReportException(error.what());
    } catch (...) {
        ReportException("Unknown error");
    }
    CleanupEngine();
    NotifyTerminated();
}

void TCustomTranscoder::ReportException(const std::string &Message)
{
    Log(elQuiet, Message);   // the lowest level: shown whatever the owner's log level
    ExceptionRaised = true;
    ExceptionMessage = Message;
}

void TCustomTranscoder::RequestStop()
{
    StopDeadline.Note();
    StopRequested = true;
    {
        // Opening the gate and waking waiters lets a run blocked in WaitWhilePaused return and see
        // StopRequested.
        std::lock_guard lock(PauseLock);
        PauseGateClosed = false;
    }
    PauseChanged.notify_all();
    // A worker that was never launched must still run to see the request and end.
    std::lock_guard lock(WorkerLock);
    if (TTranscodeThread *worker = WorkerThread)
        worker->Resume();
}

void TCustomTranscoder::NotifyTerminated()
{
    Running = false;
    Terminated = true;
    {
        std::lock_guard lock(WorkerLock);
        WorkerThread = nullptr;
    }
    // Called from a copy: the owner may free this engine (and so the hook) from the hook.
    // Nothing of this engine is touched after it.
    if (auto hook = TerminateHook)
        hook(this);
}

void TCustomTranscoder::PauseConversion()
{
    std::lock_guard lock(PauseLock);
    // A pause is refused once a stop is asked for, so the gate RequestStop opened stays open;
    // closing it only flags the run, which blocks when it calls WaitWhilePaused.
    if (!StopRequested)
        PauseGateClosed = true;
}

void TCustomTranscoder::ResumeConversion()
{
    {
        std::lock_guard lock(PauseLock);
        PauseGateClosed = false;
    }
    PauseChanged.notify_all();
}

bool TCustomTranscoder::PauseRequested()
{
    std::lock_guard lock(PauseLock);
    return PauseGateClosed;
}

void TCustomTranscoder::WaitWhilePaused()
{
    std::unique_lock lock(PauseLock);
    // The predicate is checked again on every wakeup, so a spurious wake doesn't end the wait, and
    // an open gate returns at once.
    PauseChanged.wait(lock, [this] { return !PauseGateClosed; });
}

int64_t TCustomTranscoder::FileSizeOf(const std::string &FileName)
{
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(FileName, error);
    return error ? -1 : static_cast<int64_t>(size);
}
