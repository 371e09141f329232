#include "MediaConverter.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "LogRouting.h"
#include "MediaLibraries.h"
#include "TranscodeThread.h"

namespace {

constexpr int StartDelayMs = 100;        // one-shot start of a task on the component's thread
constexpr int MinProgressIntervalMs = 100;

} // namespace

TLogLevel LogLevelOfMessage(int Level)
{
    return engine_log::Clamped(Level);
}

// ------------------------------------------------------------------ TTranscodeTask

TTranscodeTask::TTranscodeTask()
{
    ResetInputOptions(InputOptions);
    ResetOutputOptions(OutputOptions);
    RunHook = [this](TCustomTranscoder &) {
        // The thread running the conversion is known only here, on it; library log lines
        // of this thread belong to this task from now until its end notification.
        ThreadID = log_routing::CurrentThreadID();
        Transcode();
    };
}

void TTranscodeTask::HelperThreadStarts(int Stage)
{
    if (Stage >= 0 && Stage < HelperStages)
        HelperThreadIDs[Stage] = log_routing::CurrentThreadID();
}

void TTranscodeTask::HelperThreadEnds(int Stage)
{
    if (Stage < 0 || Stage >= HelperStages)
        return;
    if (uint32_t thread = HelperThreadIDs[Stage].exchange(0))
        log_routing::LogLines().Forget(thread);
}

bool TTranscodeTask::RunsOn(uint32_t Thread) const
{
    if (Thread == 0)
        return false;
    if (ThreadID == Thread)
        return true;
    for (const auto &helper : HelperThreadIDs)
        if (helper == Thread)
            return true;
    return false;
}

TTranscodeTask::~TTranscodeTask()
{
    // The worker's end notification reads this task's own fields: it must be over before
    // they go.
    StopAndAwaitWorker();
}

// ------------------------------------------------------------------ TTranscodeTaskList

namespace {

void CheckIndex(int Index, size_t Count)
{
    if (Index < 0 || static_cast<size_t>(Index) >= Count)
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
}

} // namespace

TTranscodeTaskList::~TTranscodeTaskList()
{
    Clear();
}

TTranscodeTask *TTranscodeTaskList::Items(int Index) const
{
    std::lock_guard lock(Guard);
    CheckIndex(Index, List.size());
    return List[Index].get();
}

int TTranscodeTaskList::Count() const
{
    std::lock_guard lock(Guard);
    return static_cast<int>(List.size());
}

int TTranscodeTaskList::Add(std::unique_ptr<TTranscodeTask> Task)
{
    std::lock_guard lock(Guard);
    int index = static_cast<int>(List.size());
    Task->TaskIndex = index;
    List.push_back(std::move(Task));
    return index;
}

void TTranscodeTaskList::Clear()
{
    // Destroyed outside the guard: an engine's clean-up may log, and the log callback
    // looks tasks up.
    std::vector<std::unique_ptr<TTranscodeTask>> doomed;
    {
        std::lock_guard lock(Guard);
        doomed.swap(List);
    }
    doomed.clear();
}

void TTranscodeTaskList::Delete(int Index)
{
    // Destroyed outside the guard (Take returns before it goes).
    Take(Index);
}

std::unique_ptr<TTranscodeTask> TTranscodeTaskList::Take(int Index)
{
    std::lock_guard lock(Guard);
    CheckIndex(Index, List.size());
    std::unique_ptr<TTranscodeTask> taken = std::move(List[Index]);
    List.erase(List.begin() + Index);
    for (size_t i = Index; i < List.size(); ++i)
        List[i]->TaskIndex = static_cast<int>(i);
    return taken;
}

TTranscodeTask *TTranscodeTaskList::FindByThreadID(uint32_t ThreadID) const
{
    std::lock_guard lock(Guard);
    for (const auto &task : List)
        if (task->RunsOn(ThreadID))
            return task.get();
    return nullptr;
}

int TTranscodeTaskList::IndexOfThread(uint32_t ThreadID) const
{
    TTranscodeTask *task = FindByThreadID(ThreadID);
    return task ? task->TaskIndex.load() : -1;
}

std::vector<TTranscodeTask *> TTranscodeTaskList::Snapshot() const
{
    std::lock_guard lock(Guard);
    std::vector<TTranscodeTask *> tasks;
    for (const auto &task : List)
        tasks.push_back(task.get());
    return tasks;
}

// ------------------------------------------------------------------ TCustomMediaConverter

TCustomMediaConverter::TCustomMediaConverter(QObject *Owner) : QObject(Owner)
{
    FLogDemand.Set(FLogLevel.load());
    log_routing::AddComponent(this);
}

TCustomMediaConverter::~TCustomMediaConverter()
{
    ShutDown();
}

void TCustomMediaConverter::ShutDown()
{
    // Out of the list first: after this no library log line reaches this component.
    log_routing::RemoveComponent(this);
    {
        std::lock_guard lock(Lock);   // an event running on a worker ends first
        Stopping = true;
        PendingCount = 0;
    }
    FTasks.Clear();   // each task stops its worker and waits for it
    DestroyFreedTasks(true);
}

namespace {

// The component whose event handler this thread runs (nested handlers of one component
// keep it; the outer value comes back when a handler returns).
thread_local const TCustomMediaConverter *HandlerOf = nullptr;

class THandlerScope {
public:
    explicit THandlerScope(const TCustomMediaConverter *Component) : Outer(HandlerOf) { HandlerOf = Component; }
    ~THandlerScope() { HandlerOf = Outer; }
    THandlerScope(const THandlerScope &) = delete;
    THandlerScope &operator=(const THandlerScope &) = delete;

private:
    const TCustomMediaConverter *Outer;
};

bool IsFreed(TCustomTranscoder *Sender)
{
    auto *task = dynamic_cast<TTranscodeTask *>(Sender);
    return task && task->Freed;
}

} // namespace

bool TCustomMediaConverter::InsideHandler() const
{
    return HandlerOf == this;
}

bool TCustomMediaConverter::RunsFreedTask(uint32_t ThreadID)
{
    std::lock_guard lock(FreedGuard);
    return std::any_of(FFreedTasks.begin(), FFreedTasks.end(),
                       [ThreadID](const auto &Task) { return Task->RunsOn(ThreadID); });
}

void TCustomMediaConverter::DestroyFreedTasks(bool All)
{
    std::vector<std::unique_ptr<TTranscodeTask>> done;
    {
        std::lock_guard lock(FreedGuard);
        auto ended = std::stable_partition(FFreedTasks.begin(), FFreedTasks.end(),
                                           [All](const auto &Task) { return !All && !Task->Terminated; });
        std::move(ended, FFreedTasks.end(), std::back_inserter(done));
        FFreedTasks.erase(ended, FFreedTasks.end());
    }
    done.clear();   // each waits for its worker, outside the guard
}

void TCustomMediaConverter::SetError(const std::string &Text)
{
    std::lock_guard lock(ErrorGuard);
    FLastErrorMessage = Text;
}

std::string TCustomMediaConverter::LastErrorMessage() const
{
    std::lock_guard lock(ErrorGuard);
    return FLastErrorMessage;
}

void TCustomMediaConverter::SetupFailed(const std::string &Text, TTaskResult *Result)
{
    SetError(Text);
    if (Result)
        *Result = TTaskResult::Failure(Text);
}

TTaskResult TCustomMediaConverter::ResultOf(const TCustomTranscoder &Task)
{
    // A failure wins over anything the run noted before it failed; a run that was not
    // stopped and did not fail has read its input to the end.
    TTaskResult result;
    if (Task.ExceptionRaised)
        return TTaskResult::Failure(Task.ExceptionMessage);
    result.Finished = Task.Finished;
    if (!result.Finished)
        return result;
    result.Status = TTaskStatus::Done;
    result.Message = Task.EndMessage;
    result.InputEndedEarly = Task.InputEndedEarly;
    return result;
}

void TCustomMediaConverter::SetLogLevel(TLogLevel Value)
{
    FLogLevel = engine_log::Clamped(Value);
    FLogDemand.Set(Value);
}

void TCustomMediaConverter::SetProgressInterval(int Value)
{
    FProgressInterval = Value <= MinProgressIntervalMs ? MinProgressIntervalMs : Value;
}

bool TCustomMediaConverter::InitLibraries(const std::string &Folder, bool Versioned)
{
    if (!binding::LoadMediaLibraries(Folder, Versioned)) {
        SetError(binding::LastLoadError());
        return false;
    }
    ff.av_log_set_callback(log_routing::LogCallback);
    SetLogLevel(LogLevel());
    return true;
}

TFrameHookTargets TCustomMediaConverter::FrameHookTargets()
{
    TFrameHookTargets hooks;
    hooks.Custom = [this](TCustomTranscoder *Sender, TFrameBitmap *Bitmap, int FrameNumber, int64_t PTS,
                          bool &Update, bool &StopHook) {
        DoCustomHook(Sender, Bitmap, FrameNumber, PTS, Update, StopHook);
    };
    hooks.Before = [this](TCustomTranscoder *Sender, int64_t PTS, THookAction &Action) {
        DoBeforeHook(Sender, PTS, Action);
    };
    return hooks;
}

void TCustomMediaConverter::ConnectTaskHooks(TTranscodeTask &Task)
{
    Task.LogHook = [this](TCustomTranscoder *Sender, int Level, const std::string &Text) {
        DoLog(Sender, Level, Text);
    };
    Task.ProgressHook = [this](TCustomTranscoder *Sender, int FrameNumber, int FPS, int CurrentDuration,
                               float Quality, float BitRate, int64_t CurrentSize, int TotalOutputDuration) {
        DoProgress(Sender, FrameNumber, FPS, CurrentDuration, Quality, BitRate, CurrentSize,
                   TotalOutputDuration);
    };
    Task.TerminateHook = [this](TCustomTranscoder *Sender) { DoTerminate(Sender); };
}

int TCustomMediaConverter::CreateTask(const std::string &FileName, TInputOptions *Options, TTaskResult *Result)
{
    auto task = std::make_unique<TTranscodeTask>();
    try {
        task->InitEngine();
        task->SetVerbosity(LogLevel());
        if (Options) {
            if (Options->FileName.empty())
                Options->FileName = FileName;
            task->InputOptions = *Options;
            ApplyInputOptions(*task, task->InputOptions);
        } else {
            ResetInputOptions(task->InputOptions);
        }
        if (!task->OpenInputFile(FileName)) {
            SetupFailed(task->LastError, Result);
            return -1;
        }
        ConnectTaskHooks(*task);
        return FTasks.Add(std::move(task));
    } catch (const std::exception &error) {
        SetupFailed(error.what(), Result);
        return -1;
    }
}

bool TCustomMediaConverter::SetTaskOutput(int Index, const std::string &FileName, TOutputOptions *Options,
                                          TTaskResult *Result)
{
    TTranscodeTask *task = FTasks.Items(Index);
    try {
        if (Options) {
            if (Options->FileName.empty())
                Options->FileName = FileName;
            task->OutputOptions = *Options;
            ApplyOutputOptions(*task, task->OutputOptions, FrameHookTargets());
        } else {
            ResetOutputOptions(task->OutputOptions);
        }
        bool opened = task->OpenOutputFile(FileName);
        if (!opened)
            SetupFailed(task->LastError, Result);
        return opened;
    } catch (const std::exception &error) {
        SetupFailed(error.what(), Result);
        return false;
    }
}

// ------------------------------------------------------------------ running

int TCustomMediaConverter::ClaimNext()
{
    if (PendingCount <= 0)
        return -1;
    --PendingCount;
    return NextTaskIndex++;
}

void TCustomMediaConverter::StartTasks(int Parallel)
{
    DestroyFreedTasks(false);
    std::vector<int> claimed;
    {
        std::lock_guard lock(Lock);
        NextTaskIndex = 0;
        FinishedCount = 0;
        FParallel = Parallel;
        PendingCount = FTasks.Count();
        Stopping = false;
        RunEnded = false;
        for (int n = Parallel; PendingCount > 0;) {
            claimed.push_back(ClaimNext());
            if (--n <= 0)
                break;
        }
    }
    for (int index : claimed)
        LaunchNext(index, Parallel > 0);
}

void TCustomMediaConverter::LaunchNext(int Index, bool Threaded)
{
    if (Threaded)
        StartTask(Index);
    else
        StartQueuedTimer(Index);
}

void TCustomMediaConverter::StartQueuedTimer(int Index)
{
    auto start = [this, Index] { StartTask(Index); };
    if (QThread::currentThread() == thread())
        QTimer::singleShot(StartDelayMs, this, start);
    else
        QMetaObject::invokeMethod(
            this, [this, start] { QTimer::singleShot(StartDelayMs, this, start); }, Qt::QueuedConnection);
}

void TCustomMediaConverter::StartTask(int Index)
{
    TTranscodeTask *task = nullptr;
    bool threaded = false;
    {
        std::lock_guard lock(Lock);
        // A stop since the claim has already given this task its end notification.
        if (Stopping || Index >= FTasks.Count())
            return;
        task = FTasks.Items(Index);
        if (task->Claimed.exchange(true))
            return;
        threaded = FParallel > 0;
    }
    task->ReportInterval = static_cast<int64_t>(ProgressInterval()) * 1000;
    task->SetVerbosity(LogLevel());
    if (!threaded) {
        task->StartConversion(false, ThreadPriority());
        return;
    }
    TTranscodeThread *worker = task->StartConversion(true, ThreadPriority());
    if (!worker)
        return;
    {
        // A stop that came while the conversion was being accepted was cleared by it.
        std::lock_guard lock(Lock);
        if (Stopping)
            task->RequestStop();
    }
    worker->Resume();
}


void TCustomMediaConverter::StopTasks()
{
    std::lock_guard lock(Lock);
    Stopping = true;
    PendingCount = 0;
    for (TTranscodeTask *task : FTasks.Snapshot()) {
        if (task->Running || task->Claimed)
            task->RequestStop();
        else if (!task->Terminated) {
            task->Claimed = true;
            task->NotifyTerminatedOnWorker(tpIdle);
        }
    }
}

void TCustomMediaConverter::PauseTasks()
{
    std::lock_guard lock(Lock);
    for (TTranscodeTask *task : FTasks.Snapshot())
        if (task->WorkerThread)
            task->PauseConversion();
}

void TCustomMediaConverter::ResumeTasks()
{
    std::lock_guard lock(Lock);
    for (TTranscodeTask *task : FTasks.Snapshot())
        task->ResumeConversion();
}

void TCustomMediaConverter::ClearTaskList()
{
    FTasks.Clear();
    std::lock_guard lock(Lock);
    SetError(std::string());
    FParallel = 0;
}

void TCustomMediaConverter::DeleteTask(int Index)
{
    if (!InsideHandler())
        DestroyFreedTasks(false);
    bool running = false;
    {
        // A task freed during a run (typically by an OnTerminate handler, its own) leaves
        // the run's accounting right: the tasks after it move down one place, so the next
        // one to claim does too; one still waiting is no longer pending; one whose end was
        // counted (or is being told, and counted right after) no longer counts.
        std::lock_guard lock(Lock);
        TTranscodeTask *task = FTasks.Items(Index);   // throws outside the list
        if (!RunEnded) {
            if (Index < NextTaskIndex)
                --NextTaskIndex;
            else if (PendingCount > 0)
                --PendingCount;
            if (task->Terminated)
                --FinishedCount;
            // On a worker of its own (a task of a run on the component's thread runs only
            // inside that thread's timer, never beside a handler).
            running = FParallel > 0 && task->Claimed && !task->Terminated;
        }
    }
    if (running && InsideHandler()) {
        // Its worker may be waiting for the event lock this handler holds: it is told to
        // stop and set aside, and goes once it has ended.
        std::unique_ptr<TTranscodeTask> freed = FTasks.Take(Index);
        freed->Freed = true;
        freed->RequestStop();
        std::lock_guard lock(FreedGuard);
        FFreedTasks.push_back(std::move(freed));
        return;
    }
    FTasks.Delete(Index);
}

// ------------------------------------------------------------------ event dispatch

namespace {

int IndexOf(TCustomTranscoder *Sender)
{
    auto *task = dynamic_cast<TTranscodeTask *>(Sender);
    return task ? task->TaskIndex.load() : -1;
}

} // namespace

void TCustomMediaConverter::RouteLibraryLine(uint32_t ThreadID, int Level, const std::string &Line)
{
    // A task's line is wanted up to that task's level, any other line up to ours.
    TTranscodeTask *task = FTasks.FindByThreadID(ThreadID);
    if (!task && RunsFreedTask(ThreadID))
        return;   // a freed task tells nothing more
    int wanted = task ? task->Verbose : LogLevel();
    if (Level > wanted)
        return;
    DoLog(task, Level, Line);
}

void TCustomMediaConverter::DoBeforeHook(TCustomTranscoder *Sender, int64_t PTS, THookAction &Action)
{
    if (OnBeforeHook)
        OnBeforeHook(IndexOf(Sender), PTS, Action);
}

void TCustomMediaConverter::DoCustomHook(TCustomTranscoder *Sender, TFrameBitmap *Bitmap, int FrameNumber,
                                         int64_t PTS, bool &Update, bool &StopHook)
{
    if (OnCustomHook)
        OnCustomHook(IndexOf(Sender), Bitmap, FrameNumber, PTS, Update, StopHook);
}

void TCustomMediaConverter::DoLog(TCustomTranscoder *Sender, int Level, const std::string &Text)
{
    if (!OnLog)
        return;
    std::lock_guard events(EventLock);
    if (IsFreed(Sender))
        return;
    THandlerScope handler(this);
    OnLog(IndexOf(Sender), LogLevelOfMessage(Level), Text);
}

void TCustomMediaConverter::DoProgress(TCustomTranscoder *Sender, int FrameNumber, int FPS, int CurrentDuration,
                                       float Quality, float BitRate, int64_t CurrentSize, int TotalOutputDuration)
{
    if (!OnProgress)
        return;
    std::lock_guard events(EventLock);
    if (IsFreed(Sender))
        return;
    THandlerScope handler(this);
    OnProgress(IndexOf(Sender), FrameNumber, FPS, CurrentDuration, Quality, BitRate, CurrentSize,
               TotalOutputDuration);
}

void TCustomMediaConverter::DoTerminate(TCustomTranscoder *Sender)
{
    auto *task = dynamic_cast<TTranscodeTask *>(Sender);
    int next = -1;
    bool threaded = false;
    {
        // The task's end, the state's update and the run's end are one event: no other
        // end comes between them.
        std::lock_guard events(EventLock);
        // Nothing runs the task any more; its thread's later log lines are not its own,
        // and what it left of an unfinished line goes with it (other threads' halves stay).
        if (task) {
            if (uint32_t thread = task->ThreadID.exchange(0))
                log_routing::LogLines().Forget(thread);
        }
        THandlerScope handler(this);
        // A failure's message, or what a finished run has to say about its input. A task
        // a handler freed tells nothing and no longer counts; its worker takes the next.
        const bool freed = task && task->Freed;
        if (OnTerminate && task && !freed)
            OnTerminate(task->TaskIndex, ResultOf(*task));
        bool runEnded = false;
        {
            std::lock_guard lock(Lock);
            if (!freed)
                ++FinishedCount;
            if (PendingCount > 0) {
                next = ClaimNext();
                threaded = FParallel > 0;
            } else if (!RunEnded && FinishedCount >= FTasks.Count()) {
                RunEnded = runEnded = true;
            }
        }
        if (runEnded && OnTerminate) {
            TTaskResult runEnd;
            runEnd.Status = TTaskStatus::Done;
            runEnd.Finished = true;
            OnTerminate(-1, runEnd);
        }
    }
    // Started outside the lock: starting may run engine clean-up that logs, and the log
    // callback takes the component list before this lock.
    if (next >= 0)
        LaunchNext(next, threaded);
}
