// Start checks, runs on the caller's thread and on a worker, stop, pause, the end
// notification and destruction while a worker runs.
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "LifecycleEngine.h"
#include "TestSupport.h"

namespace {

using namespace std::chrono_literals;

// An engine with one output and one input, ready to start.
WatchedEngine ReadyEngine(const std::string &scratch)
{
    // Returned by value, so the engine and its shared record move to the caller; the output is
    // created with its file opened.
    WatchedEngine engine;
    engine.AddOutput(testing_support::ScratchFolder(scratch) + "/out.mpg");
    engine.AddInput();
    return engine;
}

// How many outputs and inputs to add, and the message the failed check must report.
struct StartCheck {
    int Outputs, Inputs;
    const char *Message;
};

TEST(StartConversion, ChecksFailWithOneNotification)
{
    // Without an output the output message comes even when an input is present, so outputs are
    // checked first.
    const StartCheck checks[] = {
        {0, 0, "Must supply at least one output file"},
        {0, 1, "Must supply at least one output file"},
        {1, 0, "Must supply at least one input file"},
    };
    // Each check runs both unthreaded and threaded: in both, the failure is reported before
    // StartConversion returns, and no worker is given back.
    for (bool threaded : {false, true}) {
        for (const StartCheck &check : checks) {
            SCOPED_TRACE(check.Message);
            const std::string folder = testing_support::ScratchFolder("StartChecks");
            // A fresh engine for each case, so its record starts with no notifications and no log
            // lines.
            WatchedEngine engine;
            if (check.Outputs)
                engine.AddOutput(folder + "/out.mpg");
            if (check.Inputs)
                engine.AddInput();

            EXPECT_EQ(engine->StartConversion(threaded), nullptr);
            RunRecord &record = *engine.Record;
            EXPECT_EQ(record.Terminations, 1);
            // Even with threaded requested, the notification comes on the caller's thread, because
            // no worker was created.
            EXPECT_EQ(record.TerminateThread, std::this_thread::get_id());
            EXPECT_TRUE(record.ExceptionAtTerminate);
            EXPECT_EQ(record.MessageAtTerminate, check.Message);
            ASSERT_EQ(record.Logged.size(), 1u);
            // The single log line carries level -1 and the same text as the exception message.
            EXPECT_EQ(record.Logged[0], std::make_pair(-1, std::string(check.Message)));
            EXPECT_TRUE(engine->Terminated);
            EXPECT_FALSE(engine->Running);
            // The run body never executes when a start check fails.
            EXPECT_FALSE(record.TranscodeEnded);
            // The failed check has already cleaned up: nothing stays open, no empty file.
            EXPECT_EQ(engine->OutputFileCount, 0);
            EXPECT_EQ(engine->InputFileCount, 0);
            EXPECT_FALSE(std::filesystem::exists(folder + "/out.mpg"));

            // A second start on the terminated engine returns null and delivers no second
            // notification.
            EXPECT_EQ(engine->StartConversion(threaded), nullptr);
            EXPECT_EQ(record.Terminations, 1);
        }
    }
}

TEST(StartConversion, OnTheCallersThread)
{
    auto engine = ReadyEngine("OnTheCallersThread");
    bool runningInside = false;
    std::thread::id transcodeThread;
    engine.Run([&](TCustomTranscoder &e) {
        runningInside = e.Running;
        transcodeThread = std::this_thread::get_id();
        // Sets Finished so that the notification can be checked to report it.
        e.Finished = true;
    });
    EXPECT_EQ(engine->StartConversion(false), nullptr);
    RunRecord &record = *engine.Record;
    // Running is true while the body runs and false once StartConversion has returned.
    EXPECT_TRUE(runningInside);
    EXPECT_EQ(transcodeThread, std::this_thread::get_id());
    EXPECT_EQ(record.Terminations, 1);
    EXPECT_EQ(record.TerminateThread, std::this_thread::get_id());
    EXPECT_TRUE(record.FinishedAtTerminate);
    EXPECT_FALSE(record.ExceptionAtTerminate);
    EXPECT_TRUE(record.Logged.empty());
    EXPECT_FALSE(engine->Running);
    EXPECT_TRUE(engine->Terminated);
    // The run's clean-up released the files and the templates.
    EXPECT_EQ(engine->OutputFileCount, 0);
    EXPECT_EQ(engine->InputFileCount, 0);
    // The templates are gone, so the engine would need InitEngine again before it could be used.
    EXPECT_FALSE(engine->LibraryOptions().Created());
    // A terminated engine cannot start again.
    EXPECT_EQ(engine->StartConversion(false), nullptr);
    EXPECT_EQ(record.Terminations, 1);
}

TEST(StartConversion, ThreadedRunNotifiesFromTheWorker)
{
    auto engine = ReadyEngine("ThreadedRun");
    std::atomic<bool> launched{false};
    engine.Run([&](TCustomTranscoder &e) {
        launched = true;
        e.Finished = true;
    });
    // A threaded start returns the worker and also publishes it in WorkerThread.
    TTranscodeThread *worker = engine->StartConversion(true);
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(engine->WorkerThread.load(), worker);
    EXPECT_TRUE(engine->Running);
    // Created suspended: nothing runs before the owner resumes it.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(launched);
    worker->Resume();

    RunRecord &record = *engine.Record;
    // Bounded at 20 seconds, so a worker that never notifies fails the test instead of hanging it.
    ASSERT_TRUE(record.WaitForTermination());
    {
        // The hook writes the record from the worker, so reads take the record's lock.
        std::lock_guard lock(record.Lock);
        EXPECT_EQ(record.Terminations, 1);
        EXPECT_NE(record.TerminateThread, std::this_thread::get_id());
        EXPECT_TRUE(record.FinishedAtTerminate);
        EXPECT_FALSE(record.ExceptionAtTerminate);
    }
    EXPECT_TRUE(engine->Terminated);
    EXPECT_FALSE(engine->Running);
    // The worker is no longer published once the run has ended.
    EXPECT_EQ(engine->WorkerThread.load(), nullptr);
    EXPECT_EQ(engine->StartConversion(true), nullptr);
}

TEST(StartConversion, StartWhileRunningChangesNothing)
{
    auto engine = ReadyEngine("StartWhileRunning");
    // Loops until a stop is requested, keeping the engine Running while further starts are tried.
    engine.Run([](TCustomTranscoder &e) {
        while (!e.StopRequested)
            std::this_thread::sleep_for(1ms);
    });
    TTranscodeThread *worker = engine->StartConversion(true);
    ASSERT_NE(worker, nullptr);
    worker->Resume();
    // Both kinds of start are refused while a run is going on: the worker pointer stays the same
    // and no notification is sent.
    EXPECT_EQ(engine->StartConversion(true), nullptr);
    EXPECT_EQ(engine->StartConversion(false), nullptr);
    EXPECT_EQ(engine->WorkerThread.load(), worker);
    EXPECT_TRUE(engine->Running);
    EXPECT_EQ(engine.Record->Terminations, 0);

    // The stop ends the body's loop, and the run then ends with exactly one notification.
    engine->RequestStop();
    ASSERT_TRUE(engine.Record->WaitForTermination());
    EXPECT_EQ(engine.Record->Terminations, 1);
    EXPECT_TRUE(engine->StopRequested);
}

// A label for the trace, a function that throws, and the message the run must report.
struct Failure {
    const char *Label;
    std::function<void()> Raise;
    const char *Message;
};

TEST(RunConversion, ExceptionsAreReportedAndCleanedUp)
{
    // An engine exception, a standard exception reported by its text, and a thrown value that is
    // not an exception at all, which gives "Unknown error".
    const Failure failures[] = {
        {"engine", [] { throw TranscodeException("Could not open 'x'"); }, "Could not open 'x'"},
        {"other", [] { throw std::runtime_error("disk full"); }, "disk full"},
        {"foreign", [] { throw 42; }, "Unknown error"},
    };
    for (bool threaded : {false, true}) {
        for (const Failure &failure : failures) {
            SCOPED_TRACE(std::string(failure.Label) + (threaded ? " threaded" : ""));
            auto engine = ReadyEngine("Exceptions");
            engine.Run([&](TCustomTranscoder &) { failure.Raise(); });
            // Only a threaded start returns a worker, which must be resumed; an unthreaded start
            // has already run and returns null.
            if (TTranscodeThread *worker = engine->StartConversion(threaded))
                worker->Resume();
            RunRecord &record = *engine.Record;
            ASSERT_TRUE(record.WaitForTermination());
            // Held for every read, because in the threaded case the hook writes from the worker.
            std::lock_guard lock(record.Lock);
            EXPECT_EQ(record.Terminations, 1);
            EXPECT_TRUE(record.ExceptionAtTerminate);
            EXPECT_FALSE(record.FinishedAtTerminate);
            EXPECT_EQ(record.MessageAtTerminate, failure.Message);
            ASSERT_EQ(record.Logged.size(), 1u);
            EXPECT_EQ(record.Logged[0], std::make_pair(-1, std::string(failure.Message)));
            // The outputs are released even though the run failed.
            EXPECT_EQ(engine->OutputFileCount, 0);
        }
    }
}

TEST(RunControl, StopRequestEndsTheRun)
{
    auto engine = ReadyEngine("StopRequest");
    std::atomic<bool> inside{false};
    engine.Run([&](TCustomTranscoder &e) {
        inside = true;
        while (!e.StopRequested)
            std::this_thread::sleep_for(1ms);
    });
    engine->StartConversion(true)->Resume();
    // Waits until the body has started, so the stop arrives during the run and not before it.
    ASSERT_TRUE(Eventually(inside));
    engine->RequestStop();
    ASSERT_TRUE(engine.Record->WaitForTermination());
    // The body returned normally after seeing the stop, and the run hook marked its end.
    EXPECT_TRUE(engine.Record->TranscodeEnded);
    EXPECT_FALSE(engine.Record->ExceptionAtTerminate);
}

// A transcode that reports when it reaches the pause gate and then waits there.
void WaitAtTheGate(TCustomTranscoder &engine, RunRecord &record, std::atomic<bool> &atGate)
{
    {
        // atGate is set and notified under the record's lock, so the test's WaitFor cannot miss
        // the change.
        std::lock_guard lock(record.Lock);
        atGate = true;
        record.Changed.notify_all();
    }
    // Blocks here while a pause is requested.
    engine.WaitWhilePaused();
}

TEST(RunControl, PauseGateHoldsTheWorkerUntilResumedOrStopped)
{
    // Each pass releases the held worker a different way: once by resuming, once by stopping.
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "resumed");
        auto engine = ReadyEngine("PauseGate");
        std::atomic<bool> atGate{false};
        engine.Run([&](TCustomTranscoder &e) { WaitAtTheGate(e, *engine.Record, atGate); });
        // The pause is requested before the start, so the worker is held at its first
        // WaitWhilePaused.
        engine->PauseConversion();
        EXPECT_TRUE(engine->PauseRequested());
        engine->StartConversion(true)->Resume();
        ASSERT_TRUE(engine.Record->WaitFor([&] { return atGate.load(); }));
        // Gives a worker that was not held the time to end, so the next two checks would catch it.
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(engine.Record->Terminations, 0);
        EXPECT_FALSE(engine.Record->TranscodeEnded);

        if (stop)
            engine->RequestStop();
        else
            engine->ResumeConversion();
        ASSERT_TRUE(engine.Record->WaitForTermination());
        // The pause request is cleared after the run, whichever way it was released.
        EXPECT_FALSE(engine->PauseRequested());
        EXPECT_EQ(engine->StopRequested.load(), stop);
    }
}

TEST(RunControl, PauseAfterAStopRequestDoesNotClose)
{
    WatchedEngine engine;
    engine->RequestStop();
    // A pause after a stop request is ignored, so PauseRequested stays false.
    engine->PauseConversion();
    EXPECT_FALSE(engine->PauseRequested());
    engine->WaitWhilePaused();   // returns at once
}

TEST(RunControl, TerminateThreadDeliversTheNotification)
{
    WatchedEngine engine;
    // The notification comes from another thread, and the engine is marked Terminated.
    engine->NotifyTerminatedOnWorker(tpNormal);
    ASSERT_TRUE(engine.Record->WaitForTermination());
    std::lock_guard lock(engine.Record->Lock);
    EXPECT_EQ(engine.Record->Terminations, 1);
    EXPECT_NE(engine.Record->TerminateThread, std::this_thread::get_id());
    EXPECT_TRUE(engine->Terminated);
}

TEST(Destruction, DuringAThreadedRunStopsAndWaits)
{
    auto engine = ReadyEngine("DestroyDuringRun");
    // A copy of the record, so it can still be read after the engine is destroyed.
    const std::shared_ptr<RunRecord> record = engine.Record;
    std::atomic<bool> inside{false}, sawStop{false};
    engine.Run([&](TCustomTranscoder &e) {
        inside = true;
        while (!e.StopRequested)
            std::this_thread::sleep_for(1ms);
        sawStop = true;
    });
    engine->StartConversion(true)->Resume();
    ASSERT_TRUE(Eventually(inside));
    // Destroying the engine requests a stop and waits for the worker: by the time reset returns,
    // the body has seen the stop and ended, and one notification has come.
    engine.reset();
    EXPECT_TRUE(sawStop);
    EXPECT_TRUE(record->TranscodeEnded);
    EXPECT_EQ(record->Terminations, 1);
}

TEST(Destruction, WaitsBeyondTheGracePeriodForASlowWorker)
{
    auto engine = ReadyEngine("DestroySlowWorker");
    const std::shared_ptr<RunRecord> record = engine.Record;
    std::atomic<bool> inside{false};
    // Ignores the stop request for longer than the destructor's one-second grace period.
    engine.Run([&](TCustomTranscoder &) {
        inside = true;
        // Sleeps through the stop request for 1.5 seconds; the destructor must still wait for it.
        std::this_thread::sleep_for(1500ms);
    });
    engine->StartConversion(true)->Resume();
    ASSERT_TRUE(Eventually(inside));
    engine.reset();
    EXPECT_TRUE(record->TranscodeEnded);
    EXPECT_EQ(record->Terminations, 1);
}

TEST(Destruction, WorkerThatWasNeverResumedStillEnds)
{
    auto engine = ReadyEngine("DestroyNeverResumed");
    const std::shared_ptr<RunRecord> record = engine.Record;
    std::atomic<bool> sawStop{false};
    // The body reads StopRequested as it begins; as the worker is never resumed, it can only begin
    // during destruction.
    engine.Run([&](TCustomTranscoder &e) { sawStop = e.StopRequested.load(); });
    ASSERT_NE(engine->StartConversion(true), nullptr);
    engine.reset();
    // True only if the destructor requested the stop before it let the suspended worker run.
    EXPECT_TRUE(sawStop);
    EXPECT_EQ(record->Terminations, 1);
}

TEST(Destruction, TerminateHookMayReadTheEngineUntilItReturns)
{
    auto engine = ReadyEngine("DestroyInHook");
    const std::shared_ptr<RunRecord> record = engine.Record;
    std::atomic<bool> hookEntered{false};
    std::atomic<int> formatCountSeen{-1};
    // Replaces WatchedEngine's hook, so the record sees no notification here; the hook captures
    // the test's locals by reference.
    engine->TerminateHook = [&](TCustomTranscoder *sender) {
        hookEntered = true;
        // Sleeps while reset runs and then reads the engine, so the destructor must not finish
        // before the hook returns.
        std::this_thread::sleep_for(200ms);
        formatCountSeen = sender->OutputFileCount;
    };
    engine->StartConversion(true)->Resume();
    ASSERT_TRUE(Eventually(hookEntered));
    engine.reset();
    // Zero outputs show that the run's clean-up ended before the hook ran.
    EXPECT_EQ(formatCountSeen, 0);
}

// The priority to ask for, the scheduling policy expected on the worker, and its nice value, where
// -1 means the nice value is not checked.
struct PriorityCase {
    TThreadPriority Priority;
    int Policy;
    int Nice;
};

TEST(WorkerPriority, AppliesToTheWorkerThreadOnly)
{
    // tpIdle gives SCHED_IDLE; the others give SCHED_OTHER with nice values 10, 5 and 0.
    const PriorityCase cases[] = {
        {tpIdle, SCHED_IDLE, -1}, {tpLowest, SCHED_OTHER, 10}, {tpLower, SCHED_OTHER, 5}, {tpNormal, SCHED_OTHER, 0},
    };
    // The nice value of this thread alone, read through its thread id.
    const int callerNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    for (const PriorityCase &c : cases) {
        SCOPED_TRACE(c.Priority);
        auto engine = ReadyEngine("Priority");
        int policy = -1, nice = -100;
        engine.Run([&](TCustomTranscoder &) {
            // Read from inside the body, so these are the worker thread's own policy and nice
            // value.
            policy = sched_getscheduler(0);
            nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        });
        engine->StartConversion(true, c.Priority)->Resume();
        ASSERT_TRUE(engine.Record->WaitForTermination());
        std::lock_guard lock(engine.Record->Lock);
        EXPECT_EQ(policy, c.Policy);
        // The nice value is checked only where the case gives one and the caller's own nice value
        // is 0.
        if (c.Nice >= 0 && callerNice == 0) {
            EXPECT_EQ(nice, c.Nice);
        }
    }
    // After all the cases, the caller's policy and nice value are unchanged, so each priority was
    // applied to the worker alone.
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), callerNice);
}

} // namespace
