/*
 * Converts the files that turn up in a watched folder until a stop signal. Each pass asks the
 * TFolderWatch for ready files, runs each through RunBatch as a one-file batch, then waits before
 * scanning again. A wrapping reporter hands every written output to the watch, so outputs landing
 * in the folder are not taken as new inputs. The exit status is the signal's when one came, else
 * all-done only if every batch was.
 */
#include "BatchRunWatch.h"
#include "QtText.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "BatchRun.h"
#include "CliText.h"
#include "ConversionQueueWatch.h"
#include "ExitStatus.h"
#include "Reporters.h"
#include "SignalWatch.h"

namespace {

// The wait between scans is slept in steps of this size, so a stop is noticed within about 100 ms.
constexpr int StopCheckMs = 100;

// A steady clock for Scan, unaffected by changes to the wall clock.
int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Passes everything on and remembers the outputs, which must not be taken for new files.
class TRememberingReporter : public TReporter {
public:
    TRememberingReporter(TReporter &Inner, TFolderWatch &Watch) : Inner(Inner), Watch(Watch) {}
    void Progress(int Index, const std::string &File, const TProgressValues &Values, const TPaceReport &Pace) override
    {
        Inner.Progress(Index, File, Values, Pace);
    }
    void End(int Index, const std::string &File, const TFileOutcome &Outcome) override
    {
        if (!Outcome.Output.empty())
            Watch.Remember(Outcome.Output);
        Inner.End(Index, File, Outcome);
    }
    void Stopping(int Signal) override { Inner.Stopping(Signal); }
    void Finish() override { Inner.Finish(); }

private:
    TReporter &Inner;
    TFolderWatch &Watch;
};

} // namespace

int RunWatch(const TCliRequest &Request, const TProfileChoices &Choices, std::FILE *Out)
{
    // Signals are blocked and the watcher started before any batch creates threads.
    StartStopWatch();
    const std::string kept = WatchKeptFile(Request.WatchFolder);
    // With no kept file the folder was never watched before: the files already there are
    // remembered, so they are never converted.
    const bool firstTime = !std::filesystem::exists(kept);
    TFolderWatch watch(Request.WatchFolder, kept);
    if (firstTime)
        watch.RememberPresent();
    std::fprintf(stderr, "quillon-cli: %s\n",
                 StdStringOf(CliText::tr("watching %1 (Ctrl-C ends)").arg(CliQuoted(Request.WatchFolder))).c_str());
    std::string shownProblem;
    bool allDone = true;
    while (signal_watch::StopSignal() == 0) {
        const std::vector<std::string> ready = watch.Scan(SteadyMs());
        // A problem is printed once, when it changes; a problem that clears prints nothing.
        if (watch.Problem() != shownProblem) {
            shownProblem = watch.Problem();
            if (!shownProblem.empty())
                std::fprintf(stderr, "quillon-cli: %s\n", shownProblem.c_str());
        }
        for (const std::string &file : ready) {
            TCliRequest one = Request;
            one.Mode = TCliMode::Convert;
            one.Files = {file};
            auto reporter = MakeReporter(Request.Style, 1, Out);
            TRememberingReporter remembering(*reporter, watch);
            // RunBatch comes first in the && so it still runs after an earlier file failed.
            allDone = RunBatch(one, Choices, remembering) == exit_status::AllDone && allDone;
            if (signal_watch::StopSignal() != 0)
                break;
        }
        for (int waited = 0; waited < WatchScanIntervalMs && signal_watch::StopSignal() == 0; waited += StopCheckMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(StopCheckMs));
    }
    if (const int signal = signal_watch::StopSignal())
        return exit_status::SignalBase + signal;
    return allDone ? exit_status::AllDone : exit_status::NotAllDone;
}
