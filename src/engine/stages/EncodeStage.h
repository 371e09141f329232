// The video-encoding stage of a run on several threads: each picture handed to it is
// encoded, and the packets the encoder gives go into the picture's slot, which the output
// stage writes in its turn.
#pragma once

#include "stages/Stage.h"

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

} // namespace stages
