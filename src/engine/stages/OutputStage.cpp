// The output stage's work on each unit, and its end.
#include "stages/OutputStage.h"

#include "RunRecords.h"

namespace stages {

bool TOutputStage::Work(Unit &Input)
{
    if (Input.What == Unit::End)
        return false;
    Engine.WaitWhilePaused();
    Engine.HandleUnit(Input);
    Engine.Run->Writer.WriteWaitingPackets(false);
    Engine.ReportWhenDue();
    return true;
}

void TOutputStage::Close() { Engine.Run->Writer.WriteWaitingPackets(true); }

} // namespace stages
