// The one loop every stage of a conversion runs: it works on the items in their order,
// stops at the item that ends the input or at a failure (which reaches the caller, and
// then the stage is not closed as after a clean end), and a stage on a thread of its own
// ends when the queue before it is aborted.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "stages/Stage.h"

namespace {

constexpr int EndItem = -1;
constexpr int FailingItem = -2;

// Keeps what it was given; EndItem ends its input, FailingItem throws.
class TRecordingStage : public stages::TStage<int> {
public:
    std::vector<int> Worked;
    int Opened = 0, Closed = 0;
    void Open() override { ++Opened; }
    bool Work(int &Item) override
    {
        Worked.push_back(Item);
        if (Item == FailingItem)
            throw std::runtime_error("failed");
        return Item != EndItem;
    }
    void Close() override { ++Closed; }
};

struct LoopCase {
    const char *Name;
    std::vector<int> Offered;
    std::vector<int> Worked;   // what the stage got, in order
    size_t Pulled;             // items the loop took from its source
    bool Fails;
};

const LoopCase LoopCases[] = {
    {"SourceRunsOut", {1, 2, 3}, {1, 2, 3}, 3, false},
    {"EndItemStopsTheLoop", {1, 2, EndItem, 4}, {1, 2, EndItem}, 3, false},
    {"FailureStopsTheLoop", {1, FailingItem, 3}, {1, FailingItem}, 2, true},
    {"NothingToDo", {}, {}, 0, false},
};

class StageLoopTest : public testing::TestWithParam<LoopCase> {};

TEST_P(StageLoopTest, WorksInOrderAndStopsWhereItShould)
{
    const LoopCase &run = GetParam();
    TRecordingStage stage;
    size_t pulled = 0;
    auto next = [&](int &Item) {
        if (pulled == run.Offered.size())
            return false;
        Item = run.Offered[pulled++];
        return true;
    };
    if (run.Fails)
        EXPECT_THROW(stages::RunStage(next, stage), std::runtime_error);
    else
        stages::RunStage(next, stage);
    EXPECT_EQ(stage.Worked, run.Worked);
    EXPECT_EQ(pulled, run.Pulled);
    EXPECT_EQ(stage.Opened, 1);
    EXPECT_EQ(stage.Closed, run.Fails ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Table, StageLoopTest, testing::ValuesIn(LoopCases),
                         [](const testing::TestParamInfo<LoopCase> &Info) { return Info.param.Name; });

// A stage on its own thread behind a queue smaller than what passes through it gets
// everything in order, ends at the end item, and the producer then finds the queue open
// until it is aborted.
TEST(StageThread, GetsEveryItemInOrderThroughASmallQueue)
{
    stages::BoundedQueue<int> queue(2);
    TRecordingStage stage;
    std::thread worker([&] { stages::RunStage(queue, stage); });
    std::vector<int> sent;
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(queue.Push(int(i)));
        sent.push_back(i);
    }
    ASSERT_TRUE(queue.Push(int(EndItem)));
    worker.join();
    sent.push_back(EndItem);
    EXPECT_EQ(stage.Worked, sent);
    EXPECT_EQ(stage.Closed, 1);
}

// Aborting the queue ends a stage that waits for work, and a producer that waits for
// room: neither is left hanging when the other side has gone.
TEST(StageThread, AbortEndsBothSides)
{
    stages::BoundedQueue<int> queue(1);
    TRecordingStage stage;
    std::thread worker([&] { stages::RunStage(queue, stage); });
    queue.Abort();
    worker.join();
    EXPECT_TRUE(stage.Worked.empty());
    EXPECT_FALSE(queue.Push(1));

    stages::BoundedQueue<int> full(1);
    ASSERT_TRUE(full.Push(1));
    std::thread producer([&] { EXPECT_FALSE(full.Push(2)); });
    full.Abort();
    producer.join();
}

} // namespace
