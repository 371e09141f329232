#include "DisplayShapes.h"

#include <numeric>

namespace {

// "Original" for a picture whose size is not known: the shape of 640x480.
constexpr TAspectRatio UnknownSizeAspect{4, 3};

} // namespace

TAspectRatio AspectRatioOf(int AspectIndex, int32_t Width, int32_t Height)
{
    for (const TFixedAspect &aspect : FixedAspects)
        if (aspect.Index == AspectIndex)
            return aspect.Aspect;
    if (AspectIndex != 0)
        return TAspectRatio{};
    if (Width <= 0 || Height <= 0)
        return UnknownSizeAspect;
    const int32_t common = std::gcd(Width, Height);
    return TAspectRatio{Width / common, Height / common};
}
