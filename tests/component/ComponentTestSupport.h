// Shared pieces of the component tests: an event recorder, waiting with the Qt event
// loop running, and clips written once per test program.
#pragma once

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ClipWriter.h"
#include "LogRouting.h"
#include "MediaConverter.h"
#include "TestSupport.h"

namespace component_tests {

// The event loop the one-shot start timers need.
inline QCoreApplication &Application()
{
    static int argc = 1;
    static char name[] = "component_tests";
    static char *argv[] = {name, nullptr};
    static auto *application = new QCoreApplication(argc, argv);
    return *application;
}

// Runs the Qt event loop until Done() holds or the time is up; true when Done() held.
inline bool WaitFor(const std::function<bool()> &Done, int TimeoutMs = 60000)
{
    Application();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline void Pause(int Milliseconds)
{
    WaitFor([] { return false; }, Milliseconds);
}

// An end event's result record, with its status spelt out as the flags the checks read.
struct TerminateEvent {
    int Index;
    bool Finished, Exception;
    std::string Message;
    uint32_t Thread;
    TTaskStatus Status = TTaskStatus::Stopped;
    bool InputEndedEarly = false;

    static TerminateEvent Of(int Index, const TTaskResult &Result, uint32_t Thread)
    {
        return {Index, Result.Finished, Result.Status == TTaskStatus::Failed, Result.Message, Thread,
                Result.Status, Result.InputEndedEarly};
    }
};

struct ProgressEvent {
    int Index;
    int FrameNumber;
    int64_t Size;
    uint32_t Thread;
};

struct LogEvent {
    int Index;
    TLogLevel Level;
    std::string Text;
    uint32_t Thread;
};

// Records every event of a component, from whatever thread it comes.
class EventRecorder {
public:
    explicit EventRecorder(TCustomMediaConverter &Converter)
    {
        Converter.OnTerminate = [this](int Index, const TTaskResult &Result) {
            std::lock_guard lock(Guard);
            Terminations.push_back(TerminateEvent::Of(Index, Result, log_routing::CurrentThreadID()));
        };
        Converter.OnProgress = [this](int Index, int FrameNumber, int, int, float, float, int64_t Size, int) {
            std::lock_guard lock(Guard);
            Progress.push_back({Index, FrameNumber, Size, log_routing::CurrentThreadID()});
        };
        Converter.OnLog = [this](int Index, TLogLevel Level, const std::string &Text) {
            std::lock_guard lock(Guard);
            Logs.push_back({Index, Level, Text, log_routing::CurrentThreadID()});
        };
    }

    std::vector<TerminateEvent> TerminationsSoFar()
    {
        std::lock_guard lock(Guard);
        return Terminations;
    }
    std::vector<ProgressEvent> ProgressSoFar()
    {
        std::lock_guard lock(Guard);
        return Progress;
    }
    std::vector<LogEvent> LogsSoFar()
    {
        std::lock_guard lock(Guard);
        return Logs;
    }
    size_t ProgressCount()
    {
        std::lock_guard lock(Guard);
        return Progress.size();
    }
    bool RunEnded()
    {
        std::lock_guard lock(Guard);
        for (const TerminateEvent &event : Terminations)
            if (event.Index == -1)
                return true;
        return false;
    }
    bool WaitForRunEnd(int TimeoutMs = 120000)
    {
        return WaitFor([this] { return RunEnded(); }, TimeoutMs);
    }

private:
    std::mutex Guard;
    std::vector<TerminateEvent> Terminations;
    std::vector<ProgressEvent> Progress;
    std::vector<LogEvent> Logs;
};

// A clip written once per test into a scratch folder of that test's own (tests may run
// in parallel processes).
inline std::string Clip(const std::string &Name, const ClipSpec &Recipe)
{
    static std::mutex guard;
    static std::map<std::string, std::string> written;
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string owner = std::string(test->test_suite_name()) + "." + test->name();
    std::lock_guard lock(guard);
    std::string &folder = written[owner];
    if (folder.empty())
        folder = testing_support::ScratchFolder("clips_" + owner);
    std::string path = folder + "/" + Name;
    if (std::filesystem::exists(path))
        return path;
    std::string error;
    if (!WriteClip(path, Recipe, error))
        ADD_FAILURE() << "cannot write " << path << ": " << error;
    return path;
}

} // namespace component_tests
