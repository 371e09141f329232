#include "BatchRun.h"

#include "ConversionCost.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>

#include "BatchProgress.h"
#include "ConversionPace.h"
#include "ConversionQueue.h"
#include "EncodingOptions.h"
#include "ExitStatus.h"
#include "FileMessage.h"
#include "MediaConverter.h"
#include "ProgramFolder.h"
#include "Reporters.h"
#include "SignalWatch.h"
#include "SourceDescription.h"
#include "StagedOutput.h"

namespace fs = std::filesystem;

namespace {

// Tasks are created a batch at a time: every created task holds its input open and its
// output file created, so a long command line must not open all of them at once.
constexpr int MinTasksAtOnce = 16;

constexpr std::string_view StoppedMessage = "stopped before its end";
constexpr std::string_view NotStartedMessage = "stopped before it started";

// What the component's worker threads and the signal watcher hand to the batch thread.
struct TBatchEvent {
    enum class TKind { Progress, TaskEnd, RunEnd, Stop };
    explicit TBatchEvent(TKind Kind) : Kind(Kind) {}

    TKind Kind;
    int Task = -1;
    TProgressValues Values;
    TTaskResult Result;   // TaskEnd
    int Signal = 0;
};

class TEventQueue {
public:
    void Push(TBatchEvent Event)
    {
        {
            std::lock_guard lock(Guard);
            Events.push_back(std::move(Event));
        }
        Arrived.notify_one();
    }
    // Waits for at least one event and takes all that are there.
    std::deque<TBatchEvent> TakeAll()
    {
        std::unique_lock lock(Guard);
        Arrived.wait(lock, [this] { return !Events.empty(); });
        std::deque<TBatchEvent> taken;
        taken.swap(Events);
        return taken;
    }

private:
    std::mutex Guard;
    std::condition_variable Arrived;
    std::deque<TBatchEvent> Events;
};

TBatchClock::time_point Now()
{
    return TBatchClock::now();
}

// The stop signals are taken by one watcher for the whole process and handed to the
// batch that runs at the time (with --watch, batches run one after another).
std::mutex CurrentGuard;
std::shared_ptr<TEventQueue> CurrentEvents;

void EnsureSignalWatcher()
{
    static std::once_flag started;
    std::call_once(started, [] {
        signal_watch::StartWatcher([](int Signal) {
            std::lock_guard lock(CurrentGuard);
            if (!CurrentEvents)
                return;
            TBatchEvent event(TBatchEvent::TKind::Stop);
            event.Signal = Signal;
            CurrentEvents->Push(std::move(event));
        });
    });
}

bool HoldsData(const std::string &Path)
{
    std::error_code error;
    const auto size = fs::file_size(Path, error);
    return !error && size > 0;
}

class TBatch {
public:
    TBatch(const TCliRequest &Request, const TProfileChoices &Choices, TReporter &Reporter)
        : Request(Request), Choices(Choices), Reporter(Reporter), Jobs(JobsToRun(Request))
    {
        Settings.OutputFolder = TargetFolder(Request);
        Settings.Overwrite = Request.Overwrite;
        TVolumeSetting volume;
        if (Request.VolumePosition >= 0)
            volume.TrackBar1Change(Request.VolumePosition);
        Settings.OutputVolume = volume.OutputVolume;
        Settings.CodecThreads = ThreadsPerFile(Request);
        // The inputs are never overwritten, not even by another file's output.
        for (const std::string &file : Request.Files)
            Reserved.insert(ComparablePath(file));
    }

    int Run();

private:
    void ConnectEvents();
    bool LoadLibraries();
    void RunChunk(int First, int Last);
    void PrepareFile(int Index);
    void Await();
    void Handle(const TBatchEvent &Event);
    void StartWatchingTasks();
    void ReportProgress(int File, const TProgressValues &Values);
    int FileOfTask(int Task) const;
    void EndTask(int File, const std::string &Output, const TBatchEvent &Event);
    void HandleStop(int Signal);
    void EndFile(int Index, TFileStatus Status, const std::string &Message, const std::string &Output,
                 bool InputEndedEarly = false);
    // A file whose task could not be set up.
    void EndFile(int Index, const TTaskResult &Failure);
    void AbortUnstarted(int Index);
    bool StopRequested() const { return signal_watch::StopSignal() != 0; }
    std::string ReserveOutput(const TConversionTask &Task);
    std::string Delivered(const std::string &Output, bool Keep, std::string &Problem);
    void DiscardStaged();
    int ExitStatus() const;

    const TCliRequest &Request;
    const TProfileChoices &Choices;
    TReporter &Reporter;
    const int Jobs;
    TQueueSettings Settings;
    TMediaConverter Converter;
    // Shared with the signal watcher, which outlives the batch.
    std::shared_ptr<TEventQueue> Events = std::make_shared<TEventQueue>();

    // The files of the running chunk by task index, and their output names.
    std::vector<int> TaskFiles;
    std::vector<std::string> TaskOutputs;
    std::set<std::string> Reserved;
    // --output-file: the temporary file the conversion writes, until it is put in place
    // or removed.
    std::string Staged;
    // The component starts the chunk's tasks in index order, Jobs at first and one more
    // whenever one ends; this is the next of them to start.
    size_t NextTaskToStart = 0;
    // The same accountant as the window's: files by their command-line index.
    TBatchProgress Pace;
    bool StopHandled = false;
    bool Running = false;     // between StartTasks and the run's final notification
    int NotDone = 0;
};

void TBatch::ConnectEvents()
{
    // The handlers run on worker threads, one at a time: they only queue, and the main
    // thread reports.
    Converter.OnProgress = [this](int Index, int Frame, int Fps, int TimeMs, float Quality, float BitRate,
                                  int64_t Size, int TotalMs) {
        TBatchEvent event(TBatchEvent::TKind::Progress);
        event.Task = Index;
        event.Values = {Frame, Fps, TimeMs, Quality, BitRate, Size, TotalMs};
        Events->Push(std::move(event));
    };
    Converter.OnTerminate = [this](int Index, const TTaskResult &Result) {
        TBatchEvent event(Index < 0 ? TBatchEvent::TKind::RunEnd : TBatchEvent::TKind::TaskEnd);
        event.Task = Index;
        event.Result = Result;
        Events->Push(std::move(event));
    };
    if (Request.Verbose)
        Converter.OnLog = [](int Index, TLogLevel, const std::string &Text) {
            std::fprintf(stderr, "[%d] %s\n", Index, Text.c_str());
        };
}

bool TBatch::LoadLibraries()
{
    if (Converter.InitLibraries(MediaLibraryFolder()))
        return true;
    std::fprintf(stderr, "quillon-cli: %s\n", Converter.LastErrorMessage().c_str());
    return false;
}

int TBatch::Run()
{
    if (!LoadLibraries())
        return exit_status::LibrariesMissing;
    ConnectEvents();
    {
        std::lock_guard lock(CurrentGuard);
        CurrentEvents = Events;
    }
    EnsureSignalWatcher();
    const int count = static_cast<int>(Request.Files.size());
    Pace.Begin(Now(), Jobs);
    // Each conversion's codec threads are set for its share of the cores when it starts:
    // one left alone goes only somewhat faster (how much, the batch learns as it goes).
    Pace.SetCodecThreadsShared();
    for (int index = 0; index < count; ++index)
        Pace.Plan(index, 0);
    const int chunk = std::max(MinTasksAtOnce, 2 * Jobs);
    for (int first = 0; first < count; first += chunk)
        RunChunk(first, std::min(count, first + chunk));
    Reporter.Finish();
    {
        std::lock_guard lock(CurrentGuard);
        CurrentEvents.reset();
    }
    return ExitStatus();
}

void TBatch::RunChunk(int First, int Last)
{
    TaskFiles.clear();
    TaskOutputs.clear();
    for (int index = First; index < Last; ++index) {
        if (StopRequested())
            AbortUnstarted(index);
        else
            PrepareFile(index);
    }
    if (!TaskFiles.empty()) {
        if (StopRequested()) {
            for (int index : TaskFiles)
                AbortUnstarted(index);
        } else {
            Running = true;
            StartWatchingTasks();
            Converter.StartTasks(Jobs);
            Await();
            Running = false;
        }
    }
    // Tasks that never ran remove the empty output files they had created.
    Converter.ClearTaskList();
    DiscardStaged();
}

std::string TBatch::ReserveOutput(const TConversionTask &Task)
{
    // A named output file is taken as it is: whoever named it chose to replace it, but
    // only by a file worth keeping (StagedOutput.h).
    if (!Request.OutputFile.empty()) {
        Staged = staged_output::Create(Request.OutputFile);
        return Staged;
    }
    return ReserveOutputName(Task.OutputFileName, OutputFileExtension(Choices.OutputExtension), Reserved);
}

void TBatch::PrepareFile(int Index)
{
    const std::string &file = Request.Files[static_cast<size_t>(Index)];
    const TSourceDescription source = DescribeSource(Converter.MediaProbe(), file);
    Pace.Expect(Index, source.Row.DurationUs > 0 ? source.Row.DurationUs / 1000 : 0, ConversionCost(source.Row));
    TConversionTask task;
    PrepareTaskInput(source.Row, Choices.OutputExtension, Settings, task);
    if (const std::string problem = TrimProblem(Request.Trim, source.Readable ? source.Row.DurationUs / 1000 : -1);
        !problem.empty()) {
        EndFile(Index, TFileStatus::Fail, problem, std::string());
        return;
    }
    ApplyTrim(Request.Trim, task.Input);
    std::string output;
    try {
        output = ReserveOutput(task);
    } catch (const std::exception &error) {
        EndFile(Index, TFileStatus::Fail, error.what(), std::string());
        return;
    }

    TTaskResult failure;
    const int taskIndex = Converter.CreateTask(task.SourceFileName, &task.Input, &failure);
    if (taskIndex < 0) {
        DiscardStaged();
        EndFile(Index, failure);
        return;
    }
    bool ready = false;
    try {
        PrepareTaskOutput(source.Row, Choices, Settings, task.Output);
        ApplyTrim(Request.Trim, task.Output);
        ApplyTrackChoices(Request.Tracks, task.Output);
        ready = Converter.SetTaskOutput(taskIndex, output, &task.Output, &failure);
    } catch (const std::exception &error) {
        // The choices could not be made into options (a bad value of a stored preset).
        failure = TTaskResult::Failure(error.what());
    }
    if (ready) {
        TaskFiles.push_back(Index);
        TaskOutputs.push_back(output);
        return;
    }
    Converter.DeleteTask(taskIndex);
    DiscardStaged();
    EndFile(Index, failure);
}

void TBatch::EndFile(int Index, const TTaskResult &Failure)
{
    EndFile(Index, TFileStatus::Fail, Failure.Message, std::string());
}

void TBatch::StartWatchingTasks()
{
    const auto now = Now();
    NextTaskToStart = std::min(TaskFiles.size(), static_cast<size_t>(Jobs));
    for (size_t task = 0; task < NextTaskToStart; ++task)
        Pace.Started(TaskFiles[task], now);
}

void TBatch::Await()
{
    while (Running)
        for (const TBatchEvent &event : Events->TakeAll())
            Handle(event);
}

void TBatch::Handle(const TBatchEvent &Event)
{
    switch (Event.Kind) {
    case TBatchEvent::TKind::Progress:
        if (const int file = FileOfTask(Event.Task); file >= 0)
            ReportProgress(file, Event.Values);
        break;
    case TBatchEvent::TKind::TaskEnd:
        if (const int file = FileOfTask(Event.Task); file >= 0)
            EndTask(file, TaskOutputs[static_cast<size_t>(Event.Task)], Event);
        if (!StopHandled && NextTaskToStart < TaskFiles.size())
            Pace.Started(TaskFiles[NextTaskToStart++], Now());
        break;
    case TBatchEvent::TKind::RunEnd:
        Running = false;
        break;
    case TBatchEvent::TKind::Stop:
        HandleStop(Event.Signal);
        break;
    }
}

void TBatch::ReportProgress(int File, const TProgressValues &Values)
{
    const auto now = Now();
    TPaceReport pace;
    const TFilePace file = Pace.Report(File, Values.TimeMs, Values.TotalMs, Values.Size, now, Values.Frame);
    pace.File.Speed = file.Speed;
    pace.File.RemainingMs = file.RemainingMs;
    pace.FileEstimating = file.Known && file.Speed <= 0;
    pace.Batch.Speed = Pace.Speed(now);
    pace.Batch.RemainingMs = Pace.RemainingMs(now);
    pace.BatchEstimating = pace.Batch.RemainingMs < 0 && !Pace.ClockStopped();
    pace.BatchPercent = Pace.Percent();
    Reporter.Progress(File, Request.Files[static_cast<size_t>(File)], Values, pace);
}

int TBatch::FileOfTask(int Task) const
{
    return Task >= 0 && static_cast<size_t>(Task) < TaskFiles.size() ? TaskFiles[static_cast<size_t>(Task)] : -1;
}

// A stopped task that wrote something has a valid partial file (its trailer is written);
// one that never started leaves nothing.
void TBatch::EndTask(int File, const std::string &Output, const TBatchEvent &Event)
{
    const TTaskResult &result = Event.Result;
    const bool written = HoldsData(Output);
    std::string problem;
    if (result.Status == TTaskStatus::Failed) {
        const std::string left = Delivered(Output, false, problem);
        EndFile(File, TFileStatus::Fail, result.Message, written ? left : std::string());
    } else if (result.Status == TTaskStatus::Done) {
        const std::string output = Delivered(Output, true, problem);
        if (problem.empty())
            EndFile(File, TFileStatus::Done, result.Message, output, result.InputEndedEarly);
        else
            EndFile(File, TFileStatus::Fail, problem, std::string());
    } else {
        const std::string left = Delivered(Output, written, problem);
        if (problem.empty())
            EndFile(File, TFileStatus::Abort, std::string(written ? StoppedMessage : NotStartedMessage),
                    written ? left : std::string());
        else
            EndFile(File, TFileStatus::Abort, problem, std::string());
    }
}

// The output as it is left: the file itself, or with --output-file the named file once
// the staged one took its place (Keep), nothing when it was removed. Problem is set when
// a kept file could not be put in place.
std::string TBatch::Delivered(const std::string &Output, bool Keep, std::string &Problem)
{
    if (Staged.empty() || Output != Staged)
        return Output;
    Staged.clear();
    if (!Keep) {
        staged_output::Discard(Output);
        return std::string();
    }
    Problem = staged_output::Commit(Output, Request.OutputFile);
    return Problem.empty() ? Request.OutputFile : std::string();
}

void TBatch::DiscardStaged()
{
    if (!Staged.empty())
        staged_output::Discard(Staged);
    Staged.clear();
}

// Like the window's Stop: the running conversions stop before their next read and still
// write their trailers; the tasks that have not started end at once. Between runs there
// is nothing to stop: the files not yet started are reported as they come.
void TBatch::HandleStop(int Signal)
{
    if (StopHandled)
        return;
    StopHandled = true;
    Pace.StopClock(Now());
    Reporter.Stopping(Signal);
    if (Running)
        Converter.StopTasks();
}

void TBatch::EndFile(int Index, TFileStatus Status, const std::string &Message, const std::string &Output,
                     bool InputEndedEarly)
{
    if (Status != TFileStatus::Done)
        ++NotDone;
    const TRowState outcomes[] = {TRowState::Done, TRowState::Fail, TRowState::Abort};
    Pace.Ended(Index, outcomes[static_cast<size_t>(Status)], Now());
    const std::string &file = Request.Files[static_cast<size_t>(Index)];
    Reporter.End(Index, file, {Status, WithoutFileName(Message, file), Output, InputEndedEarly});
}

void TBatch::AbortUnstarted(int Index)
{
    if (!StopHandled)
        HandleStop(signal_watch::StopSignal());
    EndFile(Index, TFileStatus::Abort, std::string(NotStartedMessage), std::string());
}

int TBatch::ExitStatus() const
{
    if (const int signal = signal_watch::StopSignal())
        return exit_status::SignalBase + signal;
    return NotDone == 0 ? exit_status::AllDone : exit_status::NotAllDone;
}

} // namespace

void StartStopWatch()
{
    signal_watch::BlockStopSignals();
    EnsureSignalWatcher();
}

int RunBatch(const TCliRequest &Request, const TProfileChoices &Choices, TReporter &Reporter)
{
    signal_watch::BlockStopSignals();
    TBatch batch(Request, Choices, Reporter);
    return batch.Run();
}
