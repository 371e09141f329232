// The duration shown for a file (the window's column and quillon-cli --probe) is rounded
// to the nearest second: a 4.999 s clip is a five-second clip.
#include <gtest/gtest.h>

#include <cstdint>

#include "DurationTexts.h"
#include "FileRows.h"
#include "ProgressTexts.h"
#include "TrimRange.h"

namespace {

TEST(DurationText, RoundsToTheNearestSecond)
{
    const std::pair<int64_t, const char *> cases[] = {
        {0, "00:00:00"},          {499'999, "00:00:00"},       {500'001, "00:00:01"},
        {4'999'000, "00:00:05"},  {4'400'000, "00:00:04"},     {2'500'000, "00:00:02"},   // halves to even
        {3'500'000, "00:00:04"},  {59'600'000, "00:01:00"},    {3'599'500'000, "01:00:00"},
        {3'725'000'000, "01:02:05"},
    };
    for (const auto &[microseconds, text] : cases)
        EXPECT_EQ(DurationText(microseconds), text) << microseconds;
    EXPECT_EQ(DurationText(-1), "Unknown");
}

// Every display's clock text comes from one module; each display keeps its rounding.
TEST(DurationText, EachDisplayKeepsItsRounding)
{
    using duration_text::TRounding;
    struct Case {
        int64_t Ms;
        int64_t Down, HalfUp, HalfEven;
    };
    const Case cases[] = {
        {0, 0, 0, 0},       {499, 0, 0, 0},     {500, 0, 1, 0},     {1500, 1, 2, 2},
        {2500, 2, 3, 2},    {2501, 2, 3, 3},    {2999, 2, 3, 3},    {3000, 3, 3, 3},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(duration_text::WholeSeconds(c.Ms, 1000, TRounding::Down), c.Down) << c.Ms;
        EXPECT_EQ(duration_text::WholeSeconds(c.Ms, 1000, TRounding::HalfUp), c.HalfUp) << c.Ms;
        EXPECT_EQ(duration_text::WholeSeconds(c.Ms, 1000, TRounding::HalfEven), c.HalfEven) << c.Ms;
    }
    EXPECT_EQ(duration_text::WholeSeconds(2.5), 3);
    EXPECT_EQ(duration_text::WholeSeconds(2.49), 2);

    // The same 2.5 s as each display shows it: the batch clock rounds halves up, the
    // file list to the even second, the player shows the second it is in, the trim exact.
    EXPECT_EQ(ClockText(2500), "00:00:03");
    EXPECT_EQ(DurationText(2'500'000), "00:00:02");
    EXPECT_EQ(PlayTimeText(2500, 3'600'000), "0:00:02 / 1:00:00");
    EXPECT_EQ(TrimTimeText(2500), "00:00:02.500");
    EXPECT_EQ(duration_text::HoursMinutesSeconds(360000), "100:00:00");
    EXPECT_EQ(duration_text::HoursMinutesSeconds(3725, "."), "01.02.05");
}

} // namespace
