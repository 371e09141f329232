// A batch's accounting: its share done weighed by the files' durations, the files' pace,
// the batch's times, its place numbers and its summary, on a clock the test moves; and
// the time left on a table of simulated schedules, compared with when they really end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BatchProgress.h"
#include "ConversionQueue.h"

namespace {

using namespace std::chrono_literals;

class BatchAccounting : public testing::Test {
protected:
    TBatchClock::time_point Start = TBatchClock::time_point(100s);
    TBatchProgress Progress;

    void SetUp() override { Progress.Begin(Start, 2); }
};

TEST_F(BatchAccounting, TheShareDoneIsWeighedByDuration)
{
    Progress.Plan(10, 30000);
    Progress.Plan(12, 10000);
    EXPECT_EQ(Progress.Count(), 2);
    EXPECT_EQ(Progress.Ordinal(12), 2);
    EXPECT_EQ(Progress.Ordinal(11), 0);

    Progress.Started(10, Start);
    Progress.Started(12, Start);
    Progress.Report(12, 5000, 10000, 500, Start + 5s);     // half of 10 s
    Progress.Report(10, 15000, 30000, 1000, Start + 5s);   // half of 30 s
    EXPECT_DOUBLE_EQ(Progress.Fraction(), 0.5);
    EXPECT_EQ(Progress.WrittenBytes(), 1500);
    // Each file needs as long again as it has run; the batch as long as the slower one.
    EXPECT_EQ(Progress.RemainingMs(Start + 5s), 5000);

    Progress.Ended(12, TRowState::Done, Start + 5s);
    EXPECT_DOUBLE_EQ(Progress.Fraction(), (15000.0 + 10000.0) / 40000.0);
    EXPECT_EQ(Progress.Percent(), 62);
    EXPECT_EQ(Progress.ElapsedMs(Start + 8s), 8000);
    // Alone now, the 30 s file goes twice as fast: 3x beside the other, 6x alone.
    const TFilePace alone = Progress.Report(10, 15000, 30000, 1000, Start + 5s);
    EXPECT_DOUBLE_EQ(alone.Speed, 6.0);
    EXPECT_EQ(alone.RemainingMs, 2500);
    // Its last word was at 5 s: 2.5 s left then, 1 s of them gone since.
    EXPECT_EQ(Progress.RemainingMs(Start + 6s), 1500);
}

TEST_F(BatchAccounting, NothingIsGuessedBeforeAFileHasRunTwoSecondsOrThreePercent)
{
    Progress.SetSlots(1);
    Progress.Plan(0, 100000);
    Progress.Plan(1, 100000);
    Progress.Started(0, Start);
    // Before the engine knows an output time it reports one far beyond the total.
    TFilePace early = Progress.Report(0, 2'000'000'000, 100000, 0, Start + 100ms);
    EXPECT_FALSE(early.Known);
    // 2 % after 1 s: a percentage, no speed, no time left (the wild first figures).
    TFilePace first = Progress.Report(0, 2000, 100000, 0, Start + 1s);
    EXPECT_TRUE(first.Known);
    EXPECT_EQ(first.Percent, 2);
    EXPECT_TRUE(first.Estimating());
    EXPECT_EQ(first.Speed, 0);
    EXPECT_EQ(Progress.RemainingMs(Start + 1s), -1);
    // 3 % before 2 s: known.
    TFilePace share = Progress.Report(0, 3000, 100000, 0, Start + 1500ms);
    EXPECT_DOUBLE_EQ(share.Speed, 2.0);
    EXPECT_EQ(share.RemainingMs, 48500);
    EXPECT_GE(Progress.RemainingMs(Start + 1500ms), 48500);

    TBatchProgress slow;
    slow.Begin(Start, 1);
    slow.Plan(0, 100000);
    slow.Started(0, Start);
    EXPECT_TRUE(slow.Report(0, 1000, 100000, 0, Start + 1999ms).Estimating());
    // 2 s run: known though only 1 % is written.
    const TFilePace known = slow.Report(0, 1000, 100000, 0, Start + 2s);
    EXPECT_DOUBLE_EQ(known.Speed, 0.5);
    EXPECT_EQ(known.RemainingMs, 198000);
}

TEST_F(BatchAccounting, ProgressNeverGoesBack)
{
    Progress.Plan(0, 10000);
    Progress.Started(0, Start);
    EXPECT_EQ(Progress.Report(0, 4000, 10000, 0, Start + 1s).Percent, 40);
    // A report a little behind the last one leaves the file where it was.
    EXPECT_EQ(Progress.Report(0, 3500, 10000, 0, Start + 1500ms).Percent, 40);
    EXPECT_EQ(Progress.Percent(), 40);
    // A file joining the batch lowers the true share; what is shown waits for it.
    Progress.Plan(1, 90000);
    EXPECT_EQ(Progress.Percent(), 40);
    Progress.Ended(0, TRowState::Done, Start + 2s);
    EXPECT_EQ(Progress.Percent(), 40);
    Progress.Started(1, Start + 2s);
    Progress.Report(1, 45000, 90000, 0, Start + 10s);
    EXPECT_EQ(Progress.Percent(), 55);
}

// A large file's first reports are its sound, written while the video encoder fills its
// look-ahead; then the first picture comes out and the output time falls back to nearly
// nothing, after five seconds of running. Its mean pace from the start is then near zero:
// told as it was, "80 minutes left" for a ten-second file. The pace waits for a line
// through the reports since, and then follows the file.
TEST_F(BatchAccounting, AFileWhoseReportsFallFarBackIsNotToldAWildTime)
{
    Progress.SetSlots(1);
    Progress.Plan(0, 10000);
    Progress.Started(0, Start);
    struct TEarly {
        std::chrono::milliseconds At;
        int64_t OutputMs, Pictures;
    };
    for (const TEarly &report : {TEarly{1300ms, 394, 12}, TEarly{2400ms, 928, 25}, TEarly{3000ms, 1207, 32},
                                 TEarly{3500ms, 1439, 38}})
        Progress.Report(0, report.OutputMs, 10000, 0, Start + report.At, report.Pictures);
    constexpr double Speed = 0.3;   // from the first picture on
    bool toldAgain = false;
    for (int64_t at = 5200; at <= 12000; at += 500) {
        const int64_t output = 10 + std::llround(Speed * static_cast<double>(at - 5200));
        const TFilePace pace = Progress.Report(0, output, 10000, 0, Start + std::chrono::milliseconds(at),
                                               42 + output / 40);
        SCOPED_TRACE("at " + std::to_string(at) + " ms told " + std::to_string(pace.RemainingMs) + " ms");
        const double trueLeft = static_cast<double>(10000 - output) / Speed;
        if (!pace.Estimating()) {
            EXPECT_LT(static_cast<double>(pace.RemainingMs), 2 * trueLeft);
            EXPECT_GT(static_cast<double>(pace.RemainingMs), 0.5 * trueLeft);
        }
        toldAgain = toldAgain || !pace.Estimating();
    }
    EXPECT_TRUE(toldAgain) << "the pace is told again once the reports since the fall show it";
}

TEST_F(BatchAccounting, UnknownDurationsCountAsTheAverage)
{
    Progress.Plan(0, 20000);
    Progress.Plan(1, -1);
    Progress.Plan(2, 40000);
    Progress.Ended(1, TRowState::Fail, Start);
    EXPECT_DOUBLE_EQ(Progress.Fraction(), 30000.0 / 90000.0);

    // A source of unknown length reports the queue's time limit as its total: a speed,
    // and its length counted as the known files' average.
    TBatchProgress unknown;
    unknown.Begin(Start, 1);
    unknown.Plan(0, 0);
    unknown.Started(0, Start);
    const TFilePace pace = unknown.Report(0, 6000, UnknownDurationRecordingTime, 0, Start + 3s);
    EXPECT_DOUBLE_EQ(pace.Speed, 2.0);
    EXPECT_EQ(pace.RemainingMs, -1);
    EXPECT_EQ(unknown.RemainingMs(Start + 3s), -1) << "no length known anywhere";
    unknown.Plan(1, 30000);
    EXPECT_EQ(unknown.RemainingMs(Start + 3s), (30000 - 6000) / 2 + 30000 / 2);
}

TEST_F(BatchAccounting, RowsLeaveAndJoinAndTheSummaryCountsOutcomes)
{
    for (int row : {0, 1, 2, 3, 4, 6})
        Progress.Plan(row, 1000);
    Progress.Drop(1);                 // unchecked before the walk reached it
    Progress.Plan(3, 5000);           // planned already: unchanged
    Progress.Plan(5, 1000);           // checked while the batch ran: last
    EXPECT_EQ(Progress.Count(), 6);
    EXPECT_EQ(Progress.Ordinal(2), 2);
    EXPECT_EQ(Progress.Ordinal(5), 6);

    Progress.Started(0, Start);
    Progress.Drop(0);                 // running: stays
    EXPECT_TRUE(Progress.Planned(0));
    Progress.Ended(0, TRowState::Done, Start);
    Progress.Ended(2, TRowState::Done, Start);
    Progress.Ended(3, TRowState::Fail, Start);
    Progress.Started(4, Start);
    Progress.Ended(4, TRowState::Abort, Start);
    Progress.Ended(7, TRowState::Done, Start);   // not in the batch: ignored
    const TBatchSummary summary = Progress.Summary();
    EXPECT_EQ(summary.Converted, 2);
    EXPECT_EQ(summary.Failed, 1);
    EXPECT_EQ(summary.Stopped, 1);
    EXPECT_EQ(summary.NotStarted, 2) << "rows 5 and 6";
    EXPECT_FALSE(summary.AllConverted());
}

TEST_F(BatchAccounting, TheClocksStopWhenStopIsAsked)
{
    Progress.Plan(0, 60000);
    Progress.Started(0, Start);
    Progress.Report(0, 10000, 60000, 0, Start + 5s);
    EXPECT_EQ(Progress.RemainingMs(Start + 5s), 25000);
    Progress.StopClock(Start + 6s);
    EXPECT_EQ(Progress.ElapsedMs(Start + 20s), 6000);
    EXPECT_EQ(Progress.RemainingMs(Start + 20s), -1);
}

// ------------------------------------------------------------------ schedules

// A file of a simulated batch: its duration and the speed it converts at when it runs
// alone; files running at once share the machine (two at once: each at half its speed)
// unless the case gives each slot its own part of it.
struct TSimFile {
    int64_t DurationMs;
    double Speed;
    double Cost = 0;   // what the accountant is told a second of it costs; 0: nothing
    // Output time the encoder holds back (its look-ahead): the pictures handed to it run
    // this far ahead of the output written; half their coding is left for the end.
    int64_t HeldMs = 0;
};

struct TScheduleCase {
    const char *Case;
    int Slots;
    std::vector<TSimFile> Files;
    // The files still waiting convert at about the speed seen: from 20 % done on, the
    // time left must be within 25 % of the truth.
    bool Predictable;
    bool Shared = true;   // false: each slot has its own part of the machine
    // How the simulated machine shares itself: with n files running each goes at its
    // speed / n^MachineSharing (1: fully shared, 0: each its own part). Below 0: as
    // Shared says, which is also what the accountant is told.
    double MachineSharing = -1;
    // Each file's first report says a sound stream's time, well ahead of its pictures.
    bool FirstReportAhead = false;
    // The time left is checked from here on only (and from 20 % done).
    int64_t CheckFromMs = 0;
};

// A step of the simulation: what the accountant said and what was true.
struct TStep {
    int64_t AtMs;
    double Fraction;
    int64_t SaidMs;
    int64_t TrueMs;
    int64_t SlowestRowMs;   // the longest own time left of a running file; -1 none known
};

// Runs the batch in 100 ms steps, the files starting in order on the free slots, each
// reporting every step; returns every step's figures.
std::vector<TStep> Simulate(const TScheduleCase &Case)
{
    constexpr int64_t Step = 100;
    const auto begin = TBatchClock::time_point(1000s);
    const int count = static_cast<int>(Case.Files.size());
    TBatchProgress progress;
    progress.Begin(begin, Case.Slots);
    progress.SetSharing(Case.Shared);
    for (int file = 0; file < count; ++file)
        progress.Plan(file, Case.Files[file].DurationMs, Case.Files[file].Cost);
    std::vector<int> stage(count, 0);   // 0 waiting, 1 running, 2 ended
    std::vector<double> output(count, 0.0);   // the work done, in output time
    std::vector<bool> reported(count, false);
    const double exponent = Case.MachineSharing >= 0 ? Case.MachineSharing : (Case.Shared ? 1.0 : 0.0);
    std::vector<TStep> steps;
    int next = 0, running = 0;
    for (int64_t now = 0;; now += Step) {
        const auto at = begin + std::chrono::milliseconds(now);
        // The step that just passed: each running file wrote its share.
        const double sharing = std::pow(static_cast<double>(std::max(running, 1)), exponent);
        for (int file = 0; file < count; ++file)
            if (stage[file] == 1) {
                const double work = static_cast<double>(Case.Files[file].DurationMs) + Case.Files[file].HeldMs / 2.0;
                output[file] = std::min<double>(work, output[file] + Case.Files[file].Speed * Step / sharing);
                if (output[file] >= work) {
                    progress.Ended(file, TRowState::Done, at);
                    stage[file] = 2;
                    --running;
                }
            }
        while (running < Case.Slots && next < count) {
            progress.Started(next, at);
            stage[next++] = 1;
            ++running;
        }
        if (running == 0)
            break;
        int64_t slowest = -1;
        for (int file = 0; file < count; ++file)
            if (stage[file] == 1 && output[file] > 0) {
                const TSimFile &sim = Case.Files[file];
                const double duration = static_cast<double>(sim.DurationMs);
                // Pictures at 25 a second, as many as were handed to the encoder.
                const double given = std::min(output[file], duration);
                // The held pictures are half coded: once all are handed over, the output
                // written catches up at twice the pace.
                const double held = static_cast<double>(sim.HeldMs);
                const double work = output[file];
                double written = std::clamp(work < duration ? work - held : duration - held + 2 * (work - duration), 0.0,
                                            duration);
                if (Case.FirstReportAhead && !reported[file])
                    written = std::min(1500.0, duration);
                reported[file] = true;
                if (written <= 0)
                    continue;   // nothing written yet: the engine reports nothing
                const TFilePace pace = progress.Report(file, std::llround(written), sim.DurationMs, 0, at,
                                                       std::llround(given / 40.0));
                slowest = std::max(slowest, pace.RemainingMs);
            }
        steps.push_back({now, progress.Fraction(), progress.RemainingMs(at), 0, slowest});
    }
    const int64_t finish = steps.back().AtMs + Step;
    for (TStep &step : steps)
        step.TrueMs = finish - step.AtMs;
    return steps;
}

class ScheduleTable : public testing::TestWithParam<TScheduleCase> {};

TEST_P(ScheduleTable, TheTimeLeftIsWhatTheRemainingWorkTakesOnTheSlots)
{
    const TScheduleCase &c = GetParam();
    const std::vector<TStep> steps = Simulate(c);
    ASSERT_FALSE(steps.empty());
    double lastFraction = 0;
    int checked = 0;
    for (const TStep &step : steps) {
        SCOPED_TRACE("at " + std::to_string(step.AtMs) + " ms, said " + std::to_string(step.SaidMs) +
                     " ms, true " + std::to_string(step.TrueMs) + " ms");
        EXPECT_GE(step.Fraction, lastFraction) << "progress went back";
        lastFraction = step.Fraction;
        if (step.SlowestRowMs >= 0) {
            ASSERT_GE(step.SaidMs, 0);
            EXPECT_GE(step.SaidMs, step.SlowestRowMs) << "less than a running row still needs";
        }
        if (c.Predictable && step.Fraction >= 0.2 && step.TrueMs >= 1000 && step.AtMs >= c.CheckFromMs) {
            ASSERT_GE(step.SaidMs, 0);
            EXPECT_NEAR(static_cast<double>(step.SaidMs), static_cast<double>(step.TrueMs),
                        0.25 * static_cast<double>(step.TrueMs));
            ++checked;
        }
    }
    if (c.Predictable) {
        EXPECT_GT(checked, 0);
    }
}

const TScheduleCase ScheduleCases[] = {
    {"OneFile", 1, {{60000, 2.0}}, true},
    {"MoreFilesThanSlotsAtOneSpeed", 2, {{10000, 2.0}, {20000, 2.0}, {10000, 2.0}, {30000, 2.0}, {10000, 2.0}}, true},
    // The batch: a slow file beside eight fast ones that finish long before it.
    {"FastFilesDoneBesideASlowOne",
     2,
     {{10000, 0.25}, {10000, 4.0}, {10000, 4.0}, {10000, 4.0}, {10000, 4.0}, {10000, 4.0}, {10000, 4.0},
      {10000, 4.0}, {10000, 4.0}},
     true},
    {"SlowFileLastBehindFastOnes", 2, {{10000, 4.0}, {10000, 4.0}, {10000, 4.0}, {40000, 0.5}}, false},
    {"OneSlotManyFiles", 1, {{5000, 1.0}, {5000, 1.0}, {5000, 1.0}, {5000, 1.0}, {5000, 1.0}, {5000, 1.0}}, true},
    {"FourSlotsTwoFiles", 4, {{30000, 3.0}, {10000, 1.0}}, true},
    {"ShortFilesUnderTwoSeconds", 2, {{1000, 2.0}, {1000, 2.0}, {1000, 2.0}, {1000, 2.0}, {1000, 2.0}}, false},
    // Large and small pictures mixed: each file's speed follows its cost (pixels per
    // second), which the accountant is told, so the files still waiting are foreseen.
    // Each slot with its own cores: the slow file left alone at the end goes no faster.
    {"SlowFileAloneOnItsOwnCores",
     2,
     {{10000, 0.25}, {10000, 4.0}, {10000, 4.0}, {10000, 4.0}, {10000, 4.0}, {10000, 4.0}},
     true,
     false},
    {"LargeAndSmallPicturesMixed",
     2,
     {{10000, 0.5, 8.0}, {20000, 4.0, 1.0}, {3000, 4.0, 1.0}, {8000, 0.5, 8.0}, {20000, 4.0, 1.0}, {1000, 4.0, 1.0},
      {12000, 0.5, 8.0}},
     true},
    // An encoder with a look-ahead: the output written trails the pictures handed over by
    // 1.6 s, most of it coded at the end; the first report is a sound stream's time.
    {"EncoderHoldsPicturesBack",
     2,
     {{10000, 0.25, 8.0, 1600}, {10000, 1.0, 1.0, 1600}, {20000, 2.0, 1.0, 1600}, {8000, 1.0, 1.0, 1600}},
     true,
     false,
     -1,
     true},
    // Each slot has its codec threads, but a file left alone still goes faster (its
    // reading and decoding get a core of their own): told "not shared", the machine is
    // partly shared. Nothing shows how much until the slow file runs alone (from about
    // 17.7 s); its pace alone is seen two seconds later.
    {"PartlySharedMachine",
     2,
     {{10000, 0.25}, {10000, 4.0}, {10000, 4.0}, {10000, 4.0}, {10000, 4.0}, {10000, 4.0}},
     true,
     false,
     0.5,
     false,
     20000},
    // The same machine with three slots: when the first file ends (at about 13.9 s) the
    // two left are seen to speed up, and from that the batch foresees how much faster
    // the last one goes alone.
    {"SharingLearntFromAnEarlierChange",
     3,
     {{20000, 0.5}, {20000, 1.0}, {8000, 1.0}},
     true,
     false,
     0.5,
     false,
     17000},
};

INSTANTIATE_TEST_SUITE_P(Batches, ScheduleTable, testing::ValuesIn(ScheduleCases),
                         [](const auto &Info) { return std::string(Info.param.Case); });

} // namespace
