// The output stage of a run on several threads: the units the reading stage made go to
// the output streams (frame-rate decisions, picture preparation, sound, copied packets),
// and the packets whose turn has come are written.
#pragma once

#include "stages/Stage.h"

namespace stages {

class TOutputStage : public TStage<Unit> {
public:
    explicit TOutputStage(TCustomTranscoder &Engine) : Engine(Engine) {}
    bool Work(Unit &Input) override;
    // Every packet still waiting is written, in its turn.
    void Close() override;

private:
    TCustomTranscoder &Engine;
};

} // namespace stages
