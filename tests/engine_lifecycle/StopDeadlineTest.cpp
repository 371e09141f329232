// After a stop, which encoders may still flush and whose queued pictures are dropped, by
// their pace and the time allowed.
#include <gtest/gtest.h>

#include "run/StopDeadline.h"

namespace {

constexpr int64_t Second = 1000000;   // µs
constexpr int64_t Never = int64_t(1) << 50;

struct DeadlineCase {
    const char *Label;
    bool Stopped;
    run::TEncoderPace Pace;   // pictures given, packets taken, µs its calls took
    int64_t Allowance;
    bool CutsOff, FlushFits;
};

TEST(StopDeadline, DecidesByPaceAndAllowance)
{
    const DeadlineCase cases[] = {
        // Without a stop every encoder flushes whole and nothing is dropped.
        {"no stop", false, {100, 50, 50 * Second}, 0, false, true},
        // Gave 10 packets, holds 10 at 1 s each: 10 s of flushing.
        {"fits a long allowance", true, {20, 10, 10 * Second}, Never, false, true},
        {"too slow for a short one", true, {20, 10, 10 * Second}, Second, false, false},
        {"allowance passed: its queue is dropped", true, {20, 10, 10 * Second}, 0, true, false},
        // Fewer packets given than pictures held: its pace says little yet, and cut off
        // the file would keep less picture than it left out; it keeps all.
        {"few packets yet", true, {20, 2, 60 * Second}, 0, false, true},
        // Nothing held: its flush takes no time.
        {"holds nothing", true, {10, 10, 10 * Second}, Never, false, true},
    };
    for (const DeadlineCase &c : cases) {
        SCOPED_TRACE(c.Label);
        run::TStopDeadline deadline;
        if (c.Stopped)
            deadline.Note();
        EXPECT_EQ(deadline.Asked(), c.Stopped);
        EXPECT_EQ(deadline.CutsOff(c.Pace, c.Allowance), c.CutsOff);
        EXPECT_EQ(deadline.FlushFits(c.Pace, c.Allowance), c.FlushFits);
    }
}

TEST(StopDeadline, ClearedForANewRun)
{
    run::TStopDeadline deadline;
    deadline.Note();
    deadline.Note();
    EXPECT_TRUE(deadline.Passed(0));
    deadline.Clear();
    EXPECT_FALSE(deadline.Asked());
    EXPECT_FALSE(deadline.Passed(0));
}

} // namespace
