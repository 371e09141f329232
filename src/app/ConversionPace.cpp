/*
 * Turns a conversion's progress values into a speed, a remaining wall time and their texts.
 * FilePace divides the output time written by the wall time spent and, when the total is a real
 * duration rather than the queue's time limit, divides the output still to write by that speed.
 */
#include "ConversionPace.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "ConversionQueue.h"
#include "DurationTexts.h"

namespace {

// Decimals shown for a speed below each bound: enough to tell slow speeds apart, no
// false precision for fast ones.
struct TSpeedDigits {
    double Below;
    int Decimals;
};
// The first bound the speed is below picks its decimals: 0.05 gives "0.05x", 3.14 gives "3.1x",
// 12.6 gives "13x".
constexpr std::array<TSpeedDigits, 3> SpeedDigits{{{0.1, 2}, {10.0, 1}, {INFINITY, 0}}};

bool DurationKnown(int64_t TotalMs)
{
    return TotalMs > 0 && TotalMs != UnknownDurationRecordingTime;
}

} // namespace

TPace FilePace(int64_t OutputMs, int64_t TotalMs, int64_t WallMs)
{
    TPace pace;
    if (OutputMs <= 0 || WallMs <= 0 || !ProgressKnown(OutputMs, TotalMs))
        return pace;
    pace.Speed = static_cast<double>(OutputMs) / static_cast<double>(WallMs);
    if (DurationKnown(TotalMs))
        pace.RemainingMs = std::llround(static_cast<double>(std::max<int64_t>(TotalMs - OutputMs, 0)) / pace.Speed);
    return pace;
}

std::string SpeedText(double Speed)
{
    // NaN fails this comparison as well, so it also gives an empty text.
    if (!(Speed >= 0))
        return std::string();
    int decimals = 0;
    for (const TSpeedDigits &digits : SpeedDigits)
        if (Speed < digits.Below) {
            decimals = digits.Decimals;
            break;
        }
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, Speed, std::chars_format::fixed, decimals);
    if (error != std::errc())
        return "?x";
    return std::string(text, end) + "x";
}

std::string RemainingTimeText(int64_t Milliseconds)
{
    return duration_text::CompactClock(duration_text::WholeSeconds(Milliseconds, 1000));
}
