// The output stage: the units the reading stage made go to the output streams that take
// them (frame-rate decisions, picture preparation, sound, copied packets, the encoders'
// flush), and the packets whose turn has come are written.
#pragma once

#include <vector>

#include "stages/Stage.h"

namespace stages {

class TOutputStage : public TStage<Unit> {
public:
    // Each unit sets its stream's clock in the run's output clock to the reading stage's
    // at the time it was made.
    explicit TOutputStage(TCustomTranscoder &Engine) : Engine(Engine) {}
    bool Work(Unit &Input) override;
    // Every packet still waiting is written, in its turn.
    void Close() override;

private:
    using InputStream = TCustomTranscoder::InputStream;
    // The unit of Ist to every output stream it is the source of.
    void DeliverAudio(InputStream &Ist, const uint8_t *Samples, int Size);
    void DeliverVideo(InputStream &Ist, AVFrame *Picture);
    void DeliverCopy(InputStream &Ist, AVPacket *Packet);
    // The encoders of Ist's output streams give what they hold.
    void FlushEncoders(InputStream &Ist);

    TCustomTranscoder &Engine;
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
