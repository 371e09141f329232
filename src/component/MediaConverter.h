// The conversion component: a list of conversion tasks (one engine each), run one after
// another or several at once, reporting through five events with the task's index.
//
// How a task ended reaches its owner as one record (TaskResult.h): OnTerminate hands it
// at the end of a run, and CreateTask and SetTaskOutput fill it when a task cannot be set
// up. Owners read nothing else to learn a task's end.
//
// Threads. With StartTasks(n > 0) every task runs on a worker thread of its own and the
// events come on that thread; with StartTasks(n <= 0) the tasks run one at a time inside
// a 100 ms one-shot timer on the component's thread (which needs a running event loop),
// and the events come there. OnLog also carries the libraries' own log lines, from
// whatever thread logged them.
//
// Events. OnLog, OnProgress and OnTerminate are serialised: one runs at a time, under the
// component's event lock, never under the lock of its state, so a handler may call
// StopTasks, PauseTasks or ResumeTasks; an OnTerminate handler may also free tasks
// (DeleteTask): the one it reports, or another one still running, which is then stopped
// and set aside, tells nothing more and is destroyed once its worker is done (waiting for
// its worker there could wait for this very handler). A handler must cause no library log output of its
// own (do not use a media probe there): the log callback takes the component list before
// the event lock. OnBeforeHook and OnCustomHook are not serialised.
//
// Lock order of the engine and the component, outermost first; a thread holding one may
// take only those below it:
//   1. CodecLock()                        the engine, while it opens or closes codecs or
//                                         probes streams (the libraries may log meanwhile)
//   2. log_routing::ComponentListLock()   the library log callback, while it delivers
//   3. TCustomMediaConverter::EventLock   while an event handler runs (re-entrant)
//   4. TCustomMediaConverter::Lock        the component's run state (re-entrant)
//   5. the engine's WorkerLock, then a worker's own guard
//   6. innermost, each held for a few statements that call nothing else: the task list's
//      guard, the error-text guard, TLogList's guard, the log-demand lock, the engine's
//      PauseLock
// No engine hook runs under 4 to 6.
//
// Assign the event members while no task runs; the workers read them unguarded.
#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "MediaProbe.h"
#include "QuillonVersion.h"
#include "TaskOptions.h"
#include "TaskResult.h"
#include "TaskOptionsApply.h"
#include "Transcoder.h"

class TFrameBitmap;

// The component's log level and the level of its OnLog events are the engine's scale
// (LogLevels.h), the one scale from the libraries' levels to the events: a task's level,
// the component's and a message's compare directly. The ll names are kept for callers
// written against them; no level of the component is stored anywhere, so no earlier
// numbering needs mapping.
using TLogLevel = TEngineLogLevel;
inline constexpr TLogLevel llQuiet = elQuiet;
inline constexpr TLogLevel llError = elError;
inline constexpr TLogLevel llInfo = elInfo;
inline constexpr TLogLevel llDebug = elDebug;
inline constexpr TLogLevel llAll = elTrace;

// Worker priorities: idle, lowest, lower, normal.
using TConvertPriority = TThreadPriority;

using TBeforeHookEvent = std::function<void(int AIndex, int64_t APTS, THookAction &AHookAction)>;
using TCustomHookEvent = std::function<void(int AIndex, TFrameBitmap *ABitmap, int AFrameNumber,
                                            int64_t APTS, bool &AUpdate, bool &AStopHook)>;
using TLogEvent = std::function<void(int AIndex, TLogLevel ALogLevel, const std::string &AMsg)>;
using TProgressEvent = std::function<void(int AIndex, int AFrameNumber, int AFPS, int ACurrentDuration,
                                          float AQuality, float ABitRate, int64_t ACurrentSize,
                                          int ATotalOutputDuration)>;
// A task's end with its result; AIndex -1 is the run's own end (every task has ended),
// whose result is Done and finished.
using TTerminateEvent = std::function<void(int AIndex, const TTaskResult &AResult)>;

// The event level of a message's level: the same level, clamped to the scale.
TLogLevel LogLevelOfMessage(int Level);

// One conversion task: an engine plus the two option records it was set up with.
class TTranscodeTask : public TCustomTranscoder {
public:
    TTranscodeTask();
    ~TTranscodeTask() override;

    std::atomic<int> TaskIndex{-1};        // position in the task list, -1 before it is added
    std::atomic<uint32_t> ThreadID{0};     // Linux id of the thread running it, 0 when none
    // Linux ids of the helper threads of a pipelined run (reading, encoding), 0 when none.
    static constexpr int HelperStages = 2;
    std::atomic<uint32_t> HelperThreadIDs[HelperStages] = {};
    // Whether Thread runs this task's conversion or one of its stages.
    bool RunsOn(uint32_t Thread) const;
    TInputOptions InputOptions;
    TOutputOptions OutputOptions;

protected:
    void HelperThreadStarts(int Stage) override;
    void HelperThreadEnds(int Stage) override;

public:
    // The component has handed the task to its runner (or to a stop notification); a
    // task is handed over once.
    std::atomic<bool> Claimed{false};
    // Freed by an event handler while it ran: stopped, out of the list, its events no
    // longer told.
    std::atomic<bool> Freed{false};
};

// The owned tasks. Every operation is guarded by a small lock of its own, so the log
// callback may look tasks up from any thread; the lock is never held while a task is
// destroyed.
class TTranscodeTaskList {
public:
    TTranscodeTaskList() = default;
    ~TTranscodeTaskList();
    TTranscodeTaskList(const TTranscodeTaskList &) = delete;
    TTranscodeTaskList &operator=(const TTranscodeTaskList &) = delete;

    // Throws std::out_of_range ("List index out of bounds (N)") outside the list.
    TTranscodeTask *Items(int Index) const;
    int Count() const;
    // Takes the task; returns its index, also stored in its TaskIndex.
    int Add(std::unique_ptr<TTranscodeTask> Task);
    void Clear();
    // Frees the task and renumbers the ones after it. Throws like Items.
    void Delete(int Index);
    // Takes the task out of the list (renumbering the ones after it) and hands it over.
    std::unique_ptr<TTranscodeTask> Take(int Index);
    TTranscodeTask *FindByThreadID(uint32_t ThreadID) const;
    // The index of the task running on that thread, -1 when none.
    int IndexOfThread(uint32_t ThreadID) const;
    std::vector<TTranscodeTask *> Snapshot() const;

private:
    mutable std::mutex Guard;
    std::vector<std::unique_ptr<TTranscodeTask>> List;
};

class TCustomMediaConverter : public QObject {
    Q_OBJECT
public:
    explicit TCustomMediaConverter(QObject *Owner = nullptr);
    ~TCustomMediaConverter() override;

protected:
    // Stops every task (those handlers set aside too) and waits for their workers; no
    // event comes after it. The most derived class calls it first in its destructor,
    // since the workers call the virtual event functions. Calling it again does nothing.
    void ShutDown();

public:
    // Loads the media libraries from Folder and installs the log callback. False with
    // LastErrorMessage set when they cannot be loaded.
    bool InitLibraries(const std::string &Folder, bool Versioned = true);
    // New task converting FileName; its index, or -1 when it cannot be set up, with
    // *Result (when given) the failure's record. A given record with an empty FileName
    // gets FileName.
    int CreateTask(const std::string &FileName, TInputOptions *Options = nullptr, TTaskResult *Result = nullptr);
    // Opens one more output of the task; false when it cannot, with *Result (when given)
    // the failure's record. An index outside the list throws std::out_of_range.
    bool SetTaskOutput(int Index, const std::string &FileName, TOutputOptions *Options = nullptr,
                       TTaskResult *Result = nullptr);
    void StartTasks(int Parallel);
    void StopTasks();
    void PauseTasks();
    void ResumeTasks();
    void ClearTaskList();
    // Frees the task (stopping and joining its worker) and renumbers the ones after it;
    // during a run, the run goes on with the others. Throws std::out_of_range outside
    // the list.
    void DeleteTask(int Index);

    TLogLevel LogLevel() const { return FLogLevel; }
    void SetLogLevel(TLogLevel Value);
    int ProgressInterval() const { return FProgressInterval; }
    void SetProgressInterval(int Value);
    TConvertPriority ThreadPriority() const { return FThreadPriority; }
    void SetThreadPriority(TConvertPriority Value) { FThreadPriority = Value; }

    // The last failure's text (libraries not loaded, or a task's set-up): the same text
    // a set-up's result record carries.
    std::string LastErrorMessage() const;
    // The result of a task's run as its end event reports it; a task not yet ended is
    // Stopped and not finished.
    static TTaskResult ResultOf(const TCustomTranscoder &Task);
    TMediaProbe &MediaProbe() { return FMediaProbe; }
    TTranscodeTaskList &Tasks() { return FTasks; }
    int TaskCount() const { return FTasks.Count(); }

    std::string About;

    TBeforeHookEvent OnBeforeHook;
    TCustomHookEvent OnCustomHook;
    TLogEvent OnLog;
    TProgressEvent OnProgress;
    TTerminateEvent OnTerminate;

    // A complete library log line from thread ThreadID; used by the log callback.
    void RouteLibraryLine(uint32_t ThreadID, int Level, const std::string &Line);

protected:
    virtual void DoBeforeHook(TCustomTranscoder *Sender, int64_t PTS, THookAction &Action);
    virtual void DoCustomHook(TCustomTranscoder *Sender, TFrameBitmap *Bitmap, int FrameNumber,
                              int64_t PTS, bool &Update, bool &StopHook);
    virtual void DoLog(TCustomTranscoder *Sender, int Level, const std::string &Text);
    virtual void DoProgress(TCustomTranscoder *Sender, int FrameNumber, int FPS, int CurrentDuration,
                            float Quality, float BitRate, int64_t CurrentSize, int TotalOutputDuration);
    virtual void DoTerminate(TCustomTranscoder *Sender);

private:
    void ConnectTaskHooks(TTranscodeTask &Task);
    TFrameHookTargets FrameHookTargets();
    // Takes the next pending task for starting (under Lock); its index or -1.
    int ClaimNext();
    // Starts a claimed task: at once, or in a one-shot timer when not threaded.
    void LaunchNext(int Index, bool Threaded);
    void StartTask(int Index);
    void StartQueuedTimer(int Index);
    void SetError(const std::string &Text);
    // Records a set-up failure: the error text and, when given, the result record.
    void SetupFailed(const std::string &Text, TTaskResult *Result);
    // Whether this thread is inside one of this component's event handlers.
    bool InsideHandler() const;
    // Destroys the tasks set aside by handlers whose workers are done (All: every one,
    // waiting for them). Never inside a handler.
    void DestroyFreedTasks(bool All);
    bool RunsFreedTask(uint32_t ThreadID);

    std::recursive_mutex EventLock;   // serialises OnLog, OnProgress and OnTerminate
    std::mutex FreedGuard;
    std::vector<std::unique_ptr<TTranscodeTask>> FFreedTasks;   // set aside by handlers
    std::recursive_mutex Lock;        // the run state below
    mutable std::mutex ErrorGuard;
    std::string FLastErrorMessage;
    int NextTaskIndex = -1;
    int FParallel = 0;
    std::atomic<TLogLevel> FLogLevel{llInfo};
    TLogDemand FLogDemand;      // what FLogLevel asks of the libraries' log
    std::atomic<int> FProgressInterval{500};
    std::atomic<TConvertPriority> FThreadPriority{tpNormal};
    TMediaProbe FMediaProbe;
    TTranscodeTaskList FTasks;
    int FinishedCount = 0;
    int PendingCount = 0;
    bool Stopping = false;      // StopTasks since the last StartTasks: start nothing more
    bool RunEnded = true;       // the final notification (-1) of the run has been given
};

class TMediaConverter : public TCustomMediaConverter {
    Q_OBJECT
public:
    using TCustomMediaConverter::TCustomMediaConverter;
    // The workers call this object's event functions: they end before any part of it goes.
    ~TMediaConverter() override { ShutDown(); }
    static std::string Version() { return QuillonVersion; }
};
