// A batch's accounting: its share done weighed by the files' durations, the files' pace,
// the batch's times, its place numbers and its summary, on a clock the test moves.
#include <gtest/gtest.h>

#include "BatchProgress.h"

namespace {

using namespace std::chrono_literals;

class BatchAccounting : public testing::Test {
protected:
    TBatchClock::time_point Start = TBatchClock::time_point(100s);
    TBatchProgress Progress;

    void SetUp() override { Progress.Begin(Start); }
};

TEST_F(BatchAccounting, TheShareDoneIsWeighedByDuration)
{
    Progress.Plan(0, 30000);
    Progress.Plan(2, 10000);
    EXPECT_EQ(Progress.Count(), 2);
    EXPECT_EQ(Progress.Ordinal(2), 2);
    EXPECT_EQ(Progress.Ordinal(1), 0);

    Progress.Started(0, Start);
    Progress.Started(2, Start);
    Progress.Report(0, 15000, 30000, 1000, Start + 5s);   // half of 30 s
    Progress.Report(2, 5000, 10000, 500, Start + 5s);     // half of 10 s
    EXPECT_DOUBLE_EQ(Progress.Fraction(), 0.5);
    EXPECT_EQ(Progress.WrittenBytes(), 1500);

    Progress.Ended(2, TRowState::Done);
    EXPECT_DOUBLE_EQ(Progress.Fraction(), (15000.0 + 10000.0) / 40000.0);
    EXPECT_EQ(Progress.Percent(), 62);
    // 62.5 % in 8 s leaves 4.8 s.
    EXPECT_EQ(Progress.ElapsedMs(Start + 8s), 8000);
    EXPECT_EQ(Progress.RemainingMs(Start + 8s), 4800);
}

TEST_F(BatchAccounting, UnknownDurationsWeighAsTheAverageAndEarlyGuessesAreWithheld)
{
    Progress.Plan(0, 20000);
    Progress.Plan(1, -1);
    Progress.Plan(2, 40000);
    Progress.Ended(1, TRowState::Fail);
    EXPECT_DOUBLE_EQ(Progress.Fraction(), 30000.0 / 90000.0);
    EXPECT_EQ(Progress.RemainingMs(Start + 500ms), -1) << "too early to tell";

    TBatchProgress none;
    none.Begin(Start);
    none.Plan(0, 0);
    none.Plan(1, 0);
    none.Ended(0, TRowState::Done);
    EXPECT_DOUBLE_EQ(none.Fraction(), 0.5);
    EXPECT_EQ(none.RemainingMs(Start + 1ms), -1);
}

TEST_F(BatchAccounting, AFilesPaceFromItsReports)
{
    Progress.Plan(0, 60000);
    Progress.Started(0, Start);
    // Before the engine knows an output time it reports one far beyond the total.
    TFilePace early = Progress.Report(0, 2'000'000'000, 60000, 0, Start + 1s);
    EXPECT_FALSE(early.Known);
    EXPECT_DOUBLE_EQ(Progress.Fraction(), 0.0);

    TFilePace pace = Progress.Report(0, 20000, 60000, 0, Start + 10s);
    EXPECT_TRUE(pace.Known);
    EXPECT_EQ(pace.Percent, 33);
    EXPECT_DOUBLE_EQ(pace.Speed, 2.0);
    EXPECT_EQ(pace.RemainingMs, 20000);

    // No time has passed yet: a percentage, but no speed.
    Progress.Started(0, Start + 20s);
    TFilePace instant = Progress.Report(0, 100, 60000, 0, Start + 20s);
    EXPECT_TRUE(instant.Known);
    EXPECT_EQ(instant.RemainingMs, -1);
}

TEST_F(BatchAccounting, RowsLeaveAndJoinAndTheSummaryCountsOutcomes)
{
    for (int row : {0, 1, 2, 3, 4})
        Progress.Plan(row, 1000);
    Progress.Drop(1);                 // unchecked before the walk reached it
    Progress.Plan(3, 5000);           // planned already: unchanged
    Progress.Plan(5, 1000);           // checked while the batch ran
    EXPECT_EQ(Progress.Count(), 5);
    EXPECT_EQ(Progress.Ordinal(2), 2);
    EXPECT_EQ(Progress.Ordinal(5), 5);

    Progress.Ended(0, TRowState::Done);
    Progress.Ended(2, TRowState::Done);
    Progress.Ended(3, TRowState::Fail);
    Progress.Ended(4, TRowState::Abort);
    Progress.Ended(7, TRowState::Done);   // not in the batch: ignored
    const TBatchSummary summary = Progress.Summary();
    EXPECT_EQ(summary.Converted, 2);
    EXPECT_EQ(summary.Failed, 1);
    EXPECT_EQ(summary.Stopped, 1);
    EXPECT_FALSE(summary.AllConverted());
    EXPECT_DOUBLE_EQ(Progress.Fraction(), 0.8);
}

} // namespace
