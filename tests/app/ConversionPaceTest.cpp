#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "ConversionPace.h"
#include "ConversionQueue.h"

namespace {

struct FilePaceCase {
    const char *Case;
    int64_t OutputMs, TotalMs, WallMs;
    double Speed;          // 0: not known
    int64_t RemainingMs;   // -1: not known
};

class FilePaceTable : public testing::TestWithParam<FilePaceCase> {};

TEST_P(FilePaceTable, SpeedIsOutputOverWallTimeAndTheRestFollowsAtThatSpeed)
{
    const FilePaceCase &c = GetParam();
    const TPace pace = FilePace(c.OutputMs, c.TotalMs, c.WallMs);
    EXPECT_DOUBLE_EQ(pace.Speed, c.Speed);
    EXPECT_EQ(pace.SpeedKnown(), c.Speed > 0);
    EXPECT_EQ(pace.RemainingMs, c.RemainingMs);
    EXPECT_EQ(pace.RemainingKnown(), c.RemainingMs >= 0);
}

const FilePaceCase FilePaceCases[] = {
    {"TwiceRealTime", 10000, 60000, 5000, 2.0, 25000},
    {"SlowerThanRealTime", 1000, 4000, 4000, 0.25, 12000},
    {"Finished", 60000, 60000, 20000, 3.0, 0},
    {"OutputBeyondTotalLeavesNothing", 61000, 60000, 30500, 2.0, 0},
    {"NothingWrittenYet", 0, 60000, 800, 0, -1},
    {"NoWallTimeYet", 500, 60000, 0, 0, -1},
    {"NoTotal", 5000, 0, 1000, 0, -1},
    // Before any output time is known the engine reports a time far beyond the total.
    {"TimeNotReachedYet", 2000000000, 60000, 1000, 0, -1},
    {"UnknownDurationHasSpeedOnly", 30000, UnknownDurationRecordingTime, 10000, 3.0, -1},
};

INSTANTIATE_TEST_SUITE_P(Reports, FilePaceTable, testing::ValuesIn(FilePaceCases),
                         [](const auto &Info) { return std::string(Info.param.Case); });

TEST(PaceTexts, SpeedShowsSensibleDigitsWithAPointInAnyLocale)
{
    const char *before = std::setlocale(LC_ALL, nullptr);
    const std::string saved = before ? before : "C";
    const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(SpeedText(2.54), "2.5x");
    EXPECT_EQ(SpeedText(0.456), "0.5x");
    EXPECT_EQ(SpeedText(0.046), "0.05x");
    EXPECT_EQ(SpeedText(9.94), "9.9x");
    EXPECT_EQ(SpeedText(12.6), "13x");
    EXPECT_EQ(SpeedText(140.0), "140x");
    std::setlocale(LC_ALL, saved.c_str());
    if (!comma)
        GTEST_SKIP() << "no de_DE.UTF-8 locale: only the C locale was checked";
}

TEST(PaceTexts, RemainingTimeRoundsUpToWholeSeconds)
{
    EXPECT_EQ(RemainingTimeText(0), "0:00");
    EXPECT_EQ(RemainingTimeText(1), "0:01");
    EXPECT_EQ(RemainingTimeText(42000), "0:42");
    EXPECT_EQ(RemainingTimeText(42001), "0:43");
    EXPECT_EQ(RemainingTimeText(12 * 60000 + 5000), "12:05");
    EXPECT_EQ(RemainingTimeText(3599000), "59:59");
    EXPECT_EQ(RemainingTimeText(3600000), "1:00:00");
    EXPECT_EQ(RemainingTimeText((26 * 3600 + 2 * 60 + 5) * 1000LL), "26:02:05");
}

TEST(BatchPace, OneFileAtATimeCountsTheFilesStillWaitingAtTheSpeedSoFar)
{
    TBatchPace batch;
    batch.Start(3, 1000);
    batch.FileStarted(0, 1000);
    const TPace first = batch.FileProgress(0, 20000, 40000, 11000);
    EXPECT_DOUBLE_EQ(first.Speed, 2.0);
    EXPECT_EQ(first.RemainingMs, 10000);
    // Files 1 and 2 are not known yet: they count with the mean known duration, 40 s.
    TPace pace = batch.Pace(11000);
    EXPECT_DOUBLE_EQ(pace.Speed, 2.0);
    EXPECT_EQ(pace.RemainingMs, (20000 + 40000 + 40000) / 2);
    EXPECT_EQ(batch.Percent(), 16);   // 20 of 120 s

    batch.FileProgress(0, 40000, 40000, 21000);
    batch.FileEnded(0);
    batch.FileStarted(1, 21000);
    batch.Expect(2, 10000);
    // Now the mean of 40 s and 10 s stands for file 1; its own report then replaces it.
    EXPECT_EQ(batch.Pace(21000).RemainingMs, (25000 + 10000) / 2);
    const TPace second = batch.FileProgress(1, 5000, 20000, 26000);
    EXPECT_DOUBLE_EQ(second.Speed, 1.0) << "its own wall time counts from its start";
    pace = batch.Pace(26000);
    EXPECT_DOUBLE_EQ(pace.Speed, 45000.0 / 25000.0);
    EXPECT_EQ(pace.RemainingMs, std::llround((15000 + 10000) / pace.Speed));
    EXPECT_EQ(batch.Percent(), 64);   // 45 of 70 s
}

TEST(BatchPace, FilesRunningAtOnceAddUpTheirSpeeds)
{
    TBatchPace batch;
    batch.Start(2, 0);
    batch.FileStarted(0, 0);
    batch.FileStarted(1, 0);
    EXPECT_DOUBLE_EQ(batch.FileProgress(0, 10000, 30000, 5000).Speed, 2.0);
    EXPECT_DOUBLE_EQ(batch.FileProgress(1, 10000, 30000, 5000).Speed, 2.0);
    const TPace pace = batch.Pace(5000);
    EXPECT_DOUBLE_EQ(pace.Speed, 4.0);
    EXPECT_EQ(pace.RemainingMs, 10000);
}

TEST(BatchPace, AFileThatEndsEarlyTakesItsUnwrittenPartOutOfTheBatch)
{
    TBatchPace batch;
    batch.Start(2, 0);
    batch.FileStarted(0, 0);
    batch.FileProgress(0, 5000, 60000, 5000);
    batch.FileEnded(0);   // failed or stopped at 5 s of 60
    batch.FileStarted(1, 5000);
    batch.Expect(1, 10000);
    EXPECT_EQ(batch.Pace(5000).RemainingMs, 10000);
    EXPECT_EQ(batch.Percent(), 33);   // 5 of 15 s
    batch.FileProgress(1, 10000, 10000, 10000);
    batch.FileEnded(1);
    EXPECT_EQ(batch.Pace(10000).RemainingMs, 0);
    EXPECT_EQ(batch.Percent(), 100);
}

TEST(BatchPace, NothingIsKnownBeforeOutputOrWithoutAnyDuration)
{
    TBatchPace batch;
    batch.Start(2, 0);
    EXPECT_FALSE(batch.Pace(3000).SpeedKnown());
    EXPECT_EQ(batch.Percent(), 0);
    batch.FileStarted(0, 0);
    // A source of unknown length: its speed is known, the batch's remaining time not.
    const TPace file = batch.FileProgress(0, 6000, UnknownDurationRecordingTime, 3000);
    EXPECT_DOUBLE_EQ(file.Speed, 2.0);
    EXPECT_FALSE(file.RemainingKnown());
    const TPace pace = batch.Pace(3000);
    EXPECT_DOUBLE_EQ(pace.Speed, 2.0);
    EXPECT_FALSE(pace.RemainingKnown());
    EXPECT_EQ(batch.Percent(), 0);
    EXPECT_EQ(batch.ElapsedMs(3000), 3000);
}

TEST(BatchPace, ReportsForFilesOutsideTheBatchOrAfterTheirEndAreIgnored)
{
    TBatchPace batch;
    batch.Start(1, 0);
    batch.FileStarted(0, 0);
    batch.FileProgress(0, 2000, 4000, 1000);
    batch.FileEnded(0);
    EXPECT_FALSE(batch.FileProgress(0, 4000, 4000, 2000).SpeedKnown());
    EXPECT_FALSE(batch.FileProgress(5, 4000, 4000, 2000).SpeedKnown());
    EXPECT_FALSE(batch.FileProgress(-1, 4000, 4000, 2000).SpeedKnown());
    batch.FileEnded(7);
    EXPECT_DOUBLE_EQ(batch.Pace(1000).Speed, 2.0);
}

} // namespace
