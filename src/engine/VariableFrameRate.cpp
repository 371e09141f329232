// A variable frame rate source (a phone recording, a screen capture) keeps its timing in
// outputs that keep their tracks when no frame rate is asked for (video sync 0: the
// pictures follow the input clock). The encoder then counts time in the source's own
// clock where that is finer than the frame rate's, so that every picture keeps its own
// time instead of moving to the nearest slot of a constant rate, and none is repeated
// or dropped.
#include "RunRecords.h"

void TCustomTranscoder::KeepSourceClock(OutputStream &Ost, const InputStream &Ist)
{
    if (!KeepAllTracks || VideoSyncMethod != 0 || Ost.StreamCopy || !Ist.TimestampsUsable)
        return;
    const AVRational source = Ist.Stream->time_base;
    if (source.num <= 0 || source.den <= 0 || av_cmp_q(source, Ost.Encoder->time_base) >= 0)
        return;
    Ost.Encoder->time_base = source;
}
