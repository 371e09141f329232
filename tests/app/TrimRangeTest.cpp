// Trim times as typed, and the ranges refused before a run.
#include <gtest/gtest.h>

#include "TaskOptions.h"
#include "TrimRange.h"

namespace {

TEST(TrimRange, TimesAreSecondsOrClockTimes)
{
    // Seconds with up to three decimals become milliseconds (2.5 gives 2500), and clock times are
    // minutes:seconds or hours:minutes:seconds; 100:00:00 is accepted while 100:00:01 is refused.
    const std::vector<std::pair<std::string, int64_t>> good{
        {"2", 2000},           {"2.5", 2500},         {"0.04", 40},         {"00:00:02.000", 2000},
        {"1:02.5", 62500},     {"01:02:03.004", 3723004}, {"90", 90000},     {"100:00:00", 360000000},
    };
    for (const auto &[text, ms] : good)
        EXPECT_EQ(ParseTrimTime(text), std::optional<int64_t>(ms)) << text;
    for (const char *bad : {"", "-1", "2s", "1:60", "1:60:00", "2.", ".5", "2.0001", "1:2:3:4", "a:00", "100:00:01",
                            "1e3"})
        EXPECT_FALSE(ParseTrimTime(bad).has_value()) << bad;
    EXPECT_EQ(TrimTimeText(3723004), "01:02:03.004");
}

TEST(TrimRange, RangesThatCannotBeCutAreNamed)
{
    EXPECT_EQ(TrimProblem({2000, 5000}, 8000), "");
    // -1 stands for an unset start, end or file length; with nothing to check there is no problem.
    EXPECT_EQ(TrimProblem({-1, 5000}, -1), "");
    EXPECT_EQ(TrimProblem({5000, 2000}), "the end 00:00:02.000 is not after the start 00:00:05.000");
    EXPECT_EQ(TrimProblem({2000, 2000}), "the end 00:00:02.000 is not after the start 00:00:02.000");
    // An unset start counts as 0, so an end of 0 is not after it.
    EXPECT_EQ(TrimProblem({-1, 0}), "the end 00:00:00.000 is not after the start 00:00:00.000");
    EXPECT_EQ(TrimProblem({9000, -1}, 8000),
              "the start 00:00:09.000 is at or past the end of the file (00:00:08.000)");
    EXPECT_EQ(TrimProblem({9000, -1}, -1), "");   // unknown length: the engine ends it
}

TEST(TrimRange, SetsTheStartAndTheRecordingTime)
{
    TInputOptions input;
    TOutputOptions output;
    ApplyTrim({2000, 5000}, input);
    ApplyTrim({2000, 5000}, output);
    EXPECT_EQ(input.StartTime, 2000);
    // The recording time is end minus start, 5000 - 2000 = 3000; with no start, StartTime stays -1
    // and the end alone, 4000, is the recording time.
    EXPECT_EQ(output.RecordingTime, 3000);
    TInputOptions untouched;
    TOutputOptions endOnly;
    ApplyTrim({-1, 4000}, untouched);
    ApplyTrim({-1, 4000}, endOnly);
    EXPECT_EQ(untouched.StartTime, -1);
    EXPECT_EQ(endOnly.RecordingTime, 4000);
}

} // namespace
