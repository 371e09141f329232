// "Simultaneous conversions": Auto follows the cores up to eight; a number is taken as it is.
// The conversions running at once share the cores out for their codecs' threads.
#include <gtest/gtest.h>

#include <algorithm>

#include "Simultaneous.h"

namespace {

TEST(Simultaneous, AutoFollowsTheCoresUpToEight)
{
    const std::vector<std::string> items = SimultaneousItems();
    ASSERT_EQ(items.size(), 17u);
    EXPECT_EQ(items[0], "Auto");
    EXPECT_EQ(items[1], "1");
    EXPECT_EQ(items[16], "16");

    struct TCount {
        int Setting, Cores, Count;
    };
    for (const TCount &each : {TCount{0, 2, 2}, {0, 12, 8}, {0, 0, 1}, {1, 8, 1}, {16, 2, 16}, {17, 4, 4}, {-1, 3, 3}})
        EXPECT_EQ(SimultaneousCount(each.Setting, each.Cores), each.Count) << each.Setting << " " << each.Cores;
    EXPECT_GE(SimultaneousCount(AutoSimultaneous), 1);
    EXPECT_TRUE(ValidSimultaneous(0));
    EXPECT_TRUE(ValidSimultaneous(16));
    EXPECT_FALSE(ValidSimultaneous(17));
}

TEST(Simultaneous, ConversionsRunningAtOnceShareTheCoresOut)
{
    struct TShare {
        int Running, Cores, Threads;
    };
    // Half as many threads again as the share of the cores, rounded down.
    const TShare shares[] = {
        {1, 1, 1}, {1, 2, 3}, {2, 2, 1}, {3, 2, 1}, {16, 2, 1},   // this kind of machine: Auto gives 1 each
        {1, 8, 12}, {2, 8, 6}, {3, 8, 4}, {8, 8, 1}, {5, 16, 4},  // a remainder is left unused
        {1, 128, 64}, {2, 256, 64},                               // no codec gets more than 64
        {0, 4, 6}, {-1, 4, 6}, {2, 0, 1},                         // nonsense counts as one
    };
    for (const TShare &each : shares)
        EXPECT_EQ(CodecThreadsPerConversion(each.Running, each.Cores), each.Threads)
            << each.Running << " at once on " << each.Cores << " cores";
    // Auto on any machine: together the conversions use no more than half as many threads
    // again as there are cores, and each at least one.
    for (int cores = 1; cores <= 64; ++cores) {
        const int running = SimultaneousCount(AutoSimultaneous, cores);
        EXPECT_LE(2 * running * CodecThreadsPerConversion(running, cores), std::max(3 * cores, 2 * running)) << cores;
    }
    EXPECT_GE(CodecThreadsPerConversion(1), 1);
}

} // namespace
