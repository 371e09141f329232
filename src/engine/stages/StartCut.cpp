// The cut at a start time. An input opened at a start time is read from the key frame
// at or before it (a decoder needs that picture to make the ones after it); its clock is
// moved so that the start is the output's time zero. Decoded units before zero are left
// out, so the output begins at the exact picture and sample; so are those at or after
// the end of the recording time, which the reading stops at only once every stream got
// there. Copied packets cannot be
// cut between key frames: they are kept from that key frame on, and the log says where
// the copy begins.
#include "stages/StartCut.h"

#include "EngineText.h"
#include "RunRecords.h"

using engine_text::Printf;

namespace stages {

bool TStartCut::Outside(const InputStream &Ist) const
{
    if (Engine.StartTime && Ist.Pts < Engine.StartTime)
        return true;
    if (PastEnd(Ist))
        return true;
    return Ist.FileIndex >= 0 && Ist.FileIndex < MaxFiles && Engine.InputCutUs[Ist.FileIndex] != 0 && Ist.Pts < 0;
}

bool TStartCut::PastEnd(const InputStream &Ist) const
{
    return Engine.RecordingTime != MaxRecordingTime && Ist.Pts - Engine.StartTime >= Engine.RecordingTime;
}

void TStartCut::NoteCopyBeforeCut(const InputStream &Ist)
{
    const int64_t *cuts = Engine.InputCutUs;
    if (Ist.FileIndex < 0 || Ist.FileIndex >= MaxFiles || Ist.Index < 0 || Ist.Index >= MaxStreams ||
        cuts[Ist.FileIndex] == 0 || Ist.Pts >= 0)
        return;
    bool &noted = CopyBeforeCutNoted[Ist.FileIndex][Ist.Index];
    if (noted)
        return;
    noted = true;
    Engine.Log(elInfo, Printf("Input stream #%d.%d is copied from its key frame at %.3f s, %.3f s before the start "
                       "%.3f s: a copy cannot begin between key frames",
                       Ist.FileIndex, Ist.Index, static_cast<double>(cuts[Ist.FileIndex] + Ist.Pts) / 1e6,
                       static_cast<double>(-Ist.Pts) / 1e6, static_cast<double>(cuts[Ist.FileIndex]) / 1e6));
}

} // namespace stages
