#include "FrameFit.h"

#include <algorithm>
#include <utility>

namespace {

// Numerator / Denominator to the nearest even number (halves up), at least 2.
int32_t NearestEven(int64_t Numerator, int64_t Denominator)
{
    const int64_t halves = (Numerator + Denominator) / (2 * Denominator);
    return static_cast<int32_t>(std::max<int64_t>(2 * halves, 2));
}

} // namespace

TFrameDimensions FitInside(TFrameDimensions Source, TFrameDimensions Box)
{
    if (Source.Height > Source.Width)
        std::swap(Box.Width, Box.Height);
    // The boxes have even sides, so the source's even size fits wherever the source does.
    if (Source.Width <= Box.Width && Source.Height <= Box.Height)
        return EvenSize(Source);
    const int64_t width = Source.Width, height = Source.Height;
    // Wider than the box: the width fills it; otherwise the height does.
    if (width * Box.Height >= height * Box.Width)
        return {NearestEven(Box.Width, 1), NearestEven(height * Box.Width, width)};
    return {NearestEven(width * Box.Height, height), NearestEven(Box.Height, 1)};
}

TFrameDimensions EvenSize(TFrameDimensions Source)
{
    return {NearestEven(Source.Width, 1), NearestEven(Source.Height, 1)};
}
