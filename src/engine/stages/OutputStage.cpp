// The output stage's work on each unit, and its end.
#include "stages/OutputStage.h"

#include "RunRecords.h"

namespace stages {

bool TOutputStage::Work(Unit &Input)
{
    if (Input.What == Unit::End)
        return false;
    Engine.WaitWhilePaused();
    TCustomTranscoder::InputStream &clock = *Engine.Run->Clocks[Input.Source];
    clock.Pts = Input.Pts;
    clock.NextPts = Input.NextPts;
    clock.Quality = Input.Quality;
    clock.DecodedChannels = Input.DecodedChannels;
    clock.DecodedRate = Input.DecodedRate;
    switch (Input.What) {
    case Unit::Video: Engine.DeliverVideo(clock, Input.Picture); break;
    case Unit::Audio: Engine.DeliverAudio(clock, Input.Samples, Input.SamplesSize); break;
    case Unit::Copy: Engine.DeliverCopy(clock, Input.Packet); break;
    case Unit::Flush: Engine.FlushEncoders(clock); break;
    case Unit::Failure: std::rethrow_exception(Input.Error);
    case Unit::End: break;
    }
    Engine.Run->Writer.WriteWaitingPackets(false);
    Engine.ReportWhenDue();
    return true;
}

void TOutputStage::Close() { Engine.Run->Writer.WriteWaitingPackets(true); }

} // namespace stages
