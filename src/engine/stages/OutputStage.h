// The output stage: the units the reading stage made go to the output streams that take
// them (frame-rate decisions, picture preparation, sound, copied packets, the encoders'
// flush), and the packets whose turn has come are written.
#pragma once

#include <vector>

#include "stages/Stage.h"

namespace stages {

class TOutputStage : public TStage<Unit> {
public:
    // Clocks: per input stream, the clock the output streams time themselves by; each
    // unit sets its stream's clock to the reading stage's at the time it was made.
    TOutputStage(TCustomTranscoder &Engine, std::vector<TCustomTranscoder::InputStream *> Clocks)
        : Engine(Engine), Clocks(std::move(Clocks))
    {
    }
    bool Work(Unit &Input) override;
    // Every packet still waiting is written, in its turn.
    void Close() override;

private:
    TCustomTranscoder &Engine;
    std::vector<TCustomTranscoder::InputStream *> Clocks;
};

// The output stage taking each unit as the reading stage hands it over, on the same
// thread: the stages in turn.
class TOutputInTurn : public TUnitSink {
public:
    explicit TOutputInTurn(TOutputStage &Stage) : Stage(Stage) {}
    void Take(Unit &&Work) override
    {
        Unit unit = std::move(Work);
        Stage.Work(unit);
    }

private:
    TOutputStage &Stage;
};

} // namespace stages
