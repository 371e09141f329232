// The durations the program shows (the window's column, quillon-cli --probe, the batch's
// clocks, the player) are rounded to the nearest second: a 4.999 s clip is a
// five-second clip.
#include <gtest/gtest.h>

#include <cstdint>

#include "DurationTexts.h"
#include "ConversionPace.h"
#include "FileRows.h"
#include "ProgressTexts.h"
#include "TrimRange.h"

namespace {

TEST(DurationText, RoundsToTheNearestSecond)
{
    const std::pair<int64_t, const char *> cases[] = {
        {0, "00:00:00"},          {499'999, "00:00:00"},       {500'000, "00:00:01"},
        {4'999'000, "00:00:05"},  {4'400'000, "00:00:04"},     {2'500'000, "00:00:03"},   // halves up
        {3'500'000, "00:00:04"},  {59'600'000, "00:01:00"},    {3'599'500'000, "01:00:00"},
        {3'725'000'000, "01:02:05"},
    };
    for (const auto &[microseconds, text] : cases)
        EXPECT_EQ(DurationText(microseconds), text) << microseconds;
    EXPECT_EQ(DurationText(-1), "Unknown");
}

// Every display's clock text comes from one module and takes whole seconds by one rule:
// the nearest second, halves up. One duration reads the same wherever it is shown.
TEST(DurationText, EveryDisplayRoundsTheSameWay)
{
    struct Case {
        int64_t Ms;
        int64_t Seconds;
    };
    const Case cases[] = {
        {-1500, 0}, {0, 0}, {499, 0}, {500, 1}, {1499, 1}, {1500, 2}, {2500, 3}, {2999, 3}, {3000, 3},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(duration_text::WholeSeconds(c.Ms, 1000), c.Seconds) << c.Ms;
        EXPECT_EQ(duration_text::WholeSeconds(c.Ms * 1000, 1000000), c.Seconds) << c.Ms;
        EXPECT_EQ(duration_text::WholeSeconds(c.Ms / 1000.0), c.Seconds) << c.Ms;
    }

    // The same 2.5 s as each display shows it; only the trim range shows it exactly.
    EXPECT_EQ(ClockText(2500), "00:00:03");
    EXPECT_EQ(DurationText(2'500'000), "00:00:03");
    EXPECT_EQ(PlayTimeText(2500, 3'600'000), "0:00:03 / 1:00:00");
    EXPECT_EQ(RemainingTimeText(2500), "0:03");
    EXPECT_EQ(TrimTimeText(2500), "00:00:02.500");
    EXPECT_EQ(duration_text::HoursMinutesSeconds(360000), "100:00:00");
    EXPECT_EQ(duration_text::HoursMinutesSeconds(3725, "."), "01.02.05");
    EXPECT_EQ(duration_text::CompactClock(3725), "1:02:05");
    EXPECT_EQ(duration_text::CompactClock(725), "12:05");
}

} // namespace
