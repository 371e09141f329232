// The reading stage's work on each packet read, and its end.
#include "stages/ReadStage.h"

namespace stages {

bool TReadStage::Work(TReadPacket &Input)
{
    Engine.HandleReadPacket(Input.File, Input.Packet);
    return true;
}

void TReadStage::Close() { Engine.DrainDecoders(); }

} // namespace stages
