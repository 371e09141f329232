// The duration shown for a file (the window's column and quillon-cli --probe) is rounded
// to the nearest second: a 4.999 s clip is a five-second clip.
#include <gtest/gtest.h>

#include <cstdint>

#include "FileRows.h"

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

} // namespace
