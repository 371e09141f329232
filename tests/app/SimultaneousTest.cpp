// "Simultaneous conversions": Auto follows the cores up to eight; a number is taken as it is.
#include <gtest/gtest.h>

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

} // namespace
