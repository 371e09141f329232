#include "ConversionCost.h"

namespace {

// Sound, container and the per-file work, in pixels per second of pictures.
constexpr double EveryFileCost = 160.0 * 120.0 * 25.0;

} // namespace

double ConversionCost(int Width, int Height, double FramesPerSecond)
{
    const double pictures = Width > 0 && Height > 0 && FramesPerSecond > 0
                                ? static_cast<double>(Width) * Height * FramesPerSecond
                                : 0.0;
    return pictures + EveryFileCost;
}

double ConversionCost(const TFileRow &Row)
{
    if (Row.DurationUs < 0 && Row.Width == 0)
        return 0;   // never probed: not known
    const TFrameRate &rate = Row.FrameRate;
    const double perSecond = rate.Num > 0 && rate.Den > 0 ? static_cast<double>(rate.Num) / rate.Den : 0.0;
    return ConversionCost(Row.Width, Row.Height, perSecond);
}
