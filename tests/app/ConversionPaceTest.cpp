/*
 * Checks the pace of a conversion and its texts. FilePace turns output time, total time and wall
 * time into a speed and a time left, with a speed of 0 and a remaining time of -1 marking what
 * cannot be known yet. SpeedText and RemainingTimeText then format those figures for display.
 */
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

// Each case checks the raw fields and also SpeedKnown and RemainingKnown, which must agree with a
// speed above zero and a remaining time of zero or more.
TEST_P(FilePaceTable, SpeedIsOutputOverWallTimeAndTheRestFollowsAtThatSpeed)
{
    const FilePaceCase &c = GetParam();
    const TPace pace = FilePace(c.OutputMs, c.TotalMs, c.WallMs);
    EXPECT_DOUBLE_EQ(pace.Speed, c.Speed);
    EXPECT_EQ(pace.SpeedKnown(), c.Speed > 0);
    EXPECT_EQ(pace.RemainingMs, c.RemainingMs);
    EXPECT_EQ(pace.RemainingKnown(), c.RemainingMs >= 0);
}

// Worked rows: 10000 ms written in 5000 ms of wall time is speed 2.0, so the 50000 ms still to
// write take 25000 ms; 1000 in 4000 is 0.25, leaving 3000 / 0.25 = 12000.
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
    // The locale is set back before the skip, so a missing German locale still leaves the C-locale
    // checks run and later tests unchanged.
    const char *before = std::setlocale(LC_ALL, nullptr);
    const std::string saved = before ? before : "C";
    const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    // The cases keep about two significant digits below 10 (2.54 to 2.5, 0.046 to 0.05) and no
    // decimals from 10 up (12.6 to 13, 140 stays 140).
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

// The time left reads as every other duration of the program: the nearest second,
// halves up.
TEST(PaceTexts, RemainingTimeIsToTheNearestSecond)
{
    EXPECT_EQ(RemainingTimeText(0), "0:00");
    EXPECT_EQ(RemainingTimeText(-5), "0:00");
    EXPECT_EQ(RemainingTimeText(499), "0:00");
    EXPECT_EQ(RemainingTimeText(500), "0:01");
    EXPECT_EQ(RemainingTimeText(42000), "0:42");
    EXPECT_EQ(RemainingTimeText(42499), "0:42");
    EXPECT_EQ(RemainingTimeText(42500), "0:43");
    // 3599499 ms is 3599.499 s, which rounds down to 59:59; hours appear only from a full hour and
    // do not wrap at 24.
    EXPECT_EQ(RemainingTimeText(3599499), "59:59");
    EXPECT_EQ(RemainingTimeText(12 * 60000 + 5000), "12:05");
    EXPECT_EQ(RemainingTimeText(3599000), "59:59");
    EXPECT_EQ(RemainingTimeText(3600000), "1:00:00");
    EXPECT_EQ(RemainingTimeText((26 * 3600 + 2 * 60 + 5) * 1000LL), "26:02:05");
}

} // namespace
