// A stopped run ends soon, whatever its encoders hold. Nothing more is read or decoded
// after a stop, but a video encoder still holds pictures: a slow encoder with a long
// look-ahead (VP9 keeps 25 pictures, each taking a third of a second at 720p) would take
// many seconds to give them all. So, after a stop, a video encoder is flushed only when
// its pace so far (the time its calls took per packet it gave) says that what it holds
// can be given within StopFlushAllowance of the stop; else what it holds is dropped and
// the file gets its trailer as after any stop. A flush, once begun, is not cut short: a
// library call cannot be (libvpx encodes every picture it holds within the call that
// starts the flush), and the pace said it fits. On the pipeline, the pictures still
// queued for the encoder when the allowance has passed are dropped too.
//
// An encoder that has given fewer pictures than it holds keeps them all, however long
// that takes: its pace says little yet, and cut off, the file would keep less of the
// picture than it left out (a stop soon after the start would leave a video track of a
// picture or two, or none, beside seconds of sound).
#include <algorithm>
#include <chrono>

#include "RunRecords.h"
#include "Transcoder.h"

namespace {

int64_t SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t PicturesHeld(int64_t PicturesGiven, int64_t PacketsTaken)
{
    return std::max<int64_t>(PicturesGiven - PacketsTaken, 0);
}

bool GaveLessThanItHolds(int64_t PicturesGiven, int64_t PacketsTaken)
{
    return PacketsTaken < PicturesHeld(PicturesGiven, PacketsTaken);
}

} // namespace

// The first request counts: asking again does not move the deadline.
void TCustomTranscoder::NoteStopAsked()
{
    int64_t none = 0;
    StopAskedAt.compare_exchange_strong(none, std::max<int64_t>(SteadyNanoseconds(), 1));
}

bool TCustomTranscoder::StopDeadlinePassed() const
{
    const int64_t asked = StopAskedAt.load();
    return asked != 0 && SteadyNanoseconds() - asked >= StopFlushAllowance * 1000;
}

bool TCustomTranscoder::StopCutsOff(const OutputStream &Ost) const
{
    return StopDeadlinePassed() && !GaveLessThanItHolds(Ost.Pace.PicturesGiven, Ost.Pace.PacketsTaken);
}

bool TCustomTranscoder::FlushFitsStop(const OutputStream &Ost) const
{
    const int64_t asked = StopAskedAt.load();
    const OutputStream::EncoderPace &pace = Ost.Pace;
    if (asked == 0 || GaveLessThanItHolds(pace.PicturesGiven, pace.PacketsTaken))
        return true;
    const int64_t perPicture = pace.Microseconds / std::max<int64_t>(pace.PacketsTaken, 1);
    const int64_t left = StopFlushAllowance - (SteadyNanoseconds() - asked) / 1000;
    return PicturesHeld(pace.PicturesGiven, pace.PacketsTaken) * perPicture <= left;
}
