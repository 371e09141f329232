// A stage of a conversion: one step (reading, output, encoding, ...) with its own state,
// joined to the next by a bounded queue. Every stage runs through the one loop below, on
// a thread of its own or on the run's thread: it pulls an item, works on it, and stops at
// the end of its input or when its work fails (the exception leaves the loop, and
// whoever started the stage hears it).
#pragma once

#include <utility>

#include "stages/Units.h"

namespace stages {

template <typename Item>
class TStage {
public:
    virtual ~TStage() = default;
    // Before the first item.
    virtual void Open() {}
    // One item; false when it ends the stage's input (the end of the stream).
    virtual bool Work(Item &Input) = 0;
    // After the last item, when the input ended without a failure.
    virtual void Close() {}
};

// The loop every stage runs. Next fills the next item and returns false when there is no
// more (the queue was aborted, the file ended, a stop was asked).
template <typename Item, typename Pull>
void RunStage(Pull &&Next, TStage<Item> &Stage)
{
    Stage.Open();
    Item item;
    while (Next(item) && Stage.Work(item))
        item = Item();
    Stage.Close();
}

// A stage fed by the queue before it.
template <typename Item>
void RunStage(BoundedQueue<Item> &Input, TStage<Item> &Stage)
{
    RunStage([&Input](Item &Next) { return Input.Pop(Next); }, Stage);
}

} // namespace stages
