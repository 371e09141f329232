// The reading stage: every packet read from the inputs is timed, then decoded (the
// pictures go through the frame stage) or handed on as it is for a copied stream; when
// the reading ends, the decoders give what they still hold.
#pragma once

#include "stages/Stage.h"

namespace stages {

// A packet just read from input File. The packet is the run's own: the work empties it.
struct TReadPacket {
    int File = -1;
    AVPacket *Packet = nullptr;
};

class TReadStage : public TStage<TReadPacket> {
public:
    explicit TReadStage(TCustomTranscoder &Engine) : Engine(Engine) {}
    bool Work(TReadPacket &Input) override;
    void Close() override;

private:
    TCustomTranscoder &Engine;
};

} // namespace stages
