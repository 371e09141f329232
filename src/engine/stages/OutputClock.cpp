// Pictures at a constant frame rate keep the sound's place against them. Each picture of
// a constant-rate output takes the slot nearest its time; the slots it skips show the
// picture before it (the first picture fills those before it), and a picture whose slot
// is already taken is dropped. A picture is then at most half a slot from its time.
// That half slot is more than the sound may move (a 15 fps slot is 67 ms), so the whole
// output's clock is moved by the distance from the first picture's time to its nearest
// slot: the pictures land on their slots exactly and the sound, timed by the same clock,
// keeps its distance to them to the sample.
#include "stages/OutputClock.h"

#include <cmath>

#include "RunRecords.h"

namespace stages {

namespace {

constexpr AVRational Microseconds = {1, AV_TIME_BASE};

} // namespace

bool TOutputClock::ConstantRate(const OutputStream &Ost) const
{
    if (!Ost.EncodingNeeded || Ost.Encoder->codec_type != AVMEDIA_TYPE_VIDEO)
        return false;
    const int method = Engine.VideoSyncMethod;
    return method == 1 || method > 2 || (method < 0 && av_q2d(Ost.Encoder->time_base) > 0.001);
}

void TOutputClock::Align()
{
    Shifts.assign(Engine.OutputFileCount, 0);
    for (int i = 0; i < Engine.OutputFileCount; ++i)
        for (auto &ost : Engine.Run->OutputStreams) {
            if (ost->FileIndex != i || !ConstantRate(*ost))
                continue;
            const InputStream &source = *Engine.Run->InputStreams[ost->SyncIndex];
            const AVStream *stream = source.Stream;
            if (stream->start_time != AV_NOPTS_VALUE && source.TimestampsUsable) {
                // Where the input clock puts the first picture (µs), as DoVideoOut reads it.
                const int64_t first = ff.av_rescale_q(stream->start_time, stream->time_base, Microseconds) +
                                      Engine.InputTsOffsets[source.FileIndex] - Engine.StartTime;
                const double slot = av_q2d(ost->Encoder->time_base) * AV_TIME_BASE;
                if (slot > 0 && std::fabs(first / slot) < 1e12)
                    Shifts[i] = first - std::llrint(std::nearbyint(first / slot) * slot);
            }
            break;   // the first picture stream of the file sets its clock
        }
}

int64_t TOutputClock::Shift(int File) const
{
    return File >= 0 && File < static_cast<int>(Shifts.size()) ? Shifts[File] : 0;
}

int64_t TOutputClock::OutputTime(const OutputStream &Ost) const
{
    return Clocks[Ost.SyncIndex]->Pts - Engine.StartTime - Shift(Ost.FileIndex);
}

} // namespace stages

