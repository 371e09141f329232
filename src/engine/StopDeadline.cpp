// A stopped run ends within a bound. Nothing more is read or decoded after a stop, but the
// encoders still hold pictures: a slow encoder with a long look-ahead (VP9 keeps 25
// pictures, each taking a third of a second at 720p) would take many seconds to give them
// all. They are asked for until StopFlushAllowance after the stop; what they hold then is
// dropped, and the files get their trailers and close as after any stop. The output stays
// whole: every packet written precedes in decoding order the ones left out.
//
// Some encoders cannot be asked one picture at a time: libvpx encodes every picture it
// holds within the one call that starts the flush, and a library call is never cut
// short. So a video encoder is flushed after a stop only when its pace so far (the time
// its calls took per packet it gave) says that what it holds fits in the time left; else
// its pictures are dropped at once. Before its first packet the pace is that of taking
// pictures in, which may be below the encoding's.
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

bool TCustomTranscoder::FlushFitsStop(const OutputStream &Ost) const
{
    const int64_t asked = StopAskedAt.load();
    if (asked == 0)
        return true;
    const OutputStream::EncoderPace &pace = Ost.Pace;
    const int64_t held = std::max<int64_t>(pace.PicturesGiven - pace.PacketsTaken, 0);
    const int64_t perPicture = pace.Microseconds / std::max<int64_t>(pace.PacketsTaken > 0 ? pace.PacketsTaken
                                                                                          : pace.PicturesGiven, 1);
    const int64_t left = StopFlushAllowance - (SteadyNanoseconds() - asked) / 1000;
    return held * perPicture <= left;
}
