// The run log: while a run's lines are held, those of other threads wait, in the order
// they were said, for the run's thread to take them; its own lines and every line outside
// the holding go straight on.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "run/RunLog.h"

namespace {

TEST(RunLog, OtherThreadsLinesWaitInOrderWhileHeld)
{
    TRunLog log;
    EXPECT_FALSE(log.Hold(1, "before the run"));
    log.HoldOthers();
    EXPECT_FALSE(log.Hold(1, "the run's own"));

    // Taken while the helper still says lines: none is lost, none comes twice, and the
    // order stays the helper's.
    constexpr int Count = 2000;
    std::thread helper([&log] {
        for (int i = 0; i < Count; ++i)
            EXPECT_TRUE(log.Hold(i % 3, "line " + std::to_string(i)));
    });
    std::vector<TRunLog::TLine> taken;
    while (taken.size() < Count) {
        for (TRunLog::TLine &line : log.TakeHeld())
            taken.push_back(std::move(line));
        std::this_thread::yield();
    }
    helper.join();
    EXPECT_TRUE(log.TakeHeld().empty());
    ASSERT_EQ(taken.size(), static_cast<size_t>(Count));
    for (int i = 0; i < Count; ++i) {
        EXPECT_EQ(taken[i].Level, i % 3);
        EXPECT_EQ(taken[i].Text, "line " + std::to_string(i));
    }

    log.StopHolding();
    std::thread([&log] { EXPECT_FALSE(log.Hold(0, "after the run")); }).join();
    EXPECT_TRUE(log.TakeHeld().empty());
}

} // namespace
