// The output stage's work on each unit, and its end.
#include "stages/OutputStage.h"

namespace stages {

bool TOutputStage::Work(Unit &Input)
{
    if (Input.What == Unit::End)
        return false;
    Engine.WaitWhilePaused();
    Engine.HandleUnit(Input);
    Engine.WriteWaitingPackets(false);
    Engine.ReportWhenDue();
    return true;
}

void TOutputStage::Close() { Engine.WriteWaitingPackets(true); }

} // namespace stages
