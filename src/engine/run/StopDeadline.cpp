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
#include "run/StopDeadline.h"

#include <algorithm>
#include <chrono>

namespace run {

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

void TStopDeadline::Note()
{
    int64_t none = 0;
    AskedAt.compare_exchange_strong(none, std::max<int64_t>(SteadyNanoseconds(), 1));
}

bool TStopDeadline::Passed(int64_t AllowanceUs) const
{
    const int64_t asked = AskedAt.load();
    return asked != 0 && SteadyNanoseconds() - asked >= AllowanceUs * 1000;
}

bool TStopDeadline::CutsOff(const TEncoderPace &Pace, int64_t AllowanceUs) const
{
    return Passed(AllowanceUs) && !GaveLessThanItHolds(Pace.PicturesGiven, Pace.PacketsTaken);
}

bool TStopDeadline::FlushFits(const TEncoderPace &Pace, int64_t AllowanceUs) const
{
    const int64_t asked = AskedAt.load();
    if (asked == 0 || GaveLessThanItHolds(Pace.PicturesGiven, Pace.PacketsTaken))
        return true;
    const int64_t perPicture = Pace.Microseconds / std::max<int64_t>(Pace.PacketsTaken, 1);
    const int64_t left = AllowanceUs - (SteadyNanoseconds() - asked) / 1000;
    return PicturesHeld(Pace.PicturesGiven, Pace.PacketsTaken) * perPicture <= left;
}

} // namespace run
