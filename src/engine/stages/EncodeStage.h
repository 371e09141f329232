// The video-encoding stage of a run on several threads: each picture handed to it is
// encoded, and the packets the encoder gives go into the picture's slot, which the output
// stage writes in its turn.
#pragma once

#include "stages/Stage.h"
#include "stages/Writer.h"

namespace stages {

class TEncodeStage : public TStage<EncodeTask> {
public:
    TEncodeStage(TCustomTranscoder &Engine, SlotList &Slots) : Engine(Engine), Slots(Slots) {}
    // A failure stays in the task's slot, to be raised where the slot is written: the
    // stage goes on until its queue is aborted.
    bool Work(EncodeTask &Task) override;

private:
    TCustomTranscoder &Engine;
    SlotList &Slots;
};

// The encoding stage taking each picture as the output stage hands it over, on the same
// thread; its packets are written at once, as nothing before them waits.
class TEncodeInTurn : public TTaskSink {
public:
    TEncodeInTurn(TEncodeStage &Stage, TWriter &Writer) : Stage(Stage), Writer(Writer) {}
    void Take(EncodeTask &&Task) override
    {
        EncodeTask task = std::move(Task);
        Stage.Work(task);
        Writer.WriteWaitingPackets(false);
    }

private:
    TEncodeStage &Stage;
    TWriter &Writer;
};

} // namespace stages
