// The aspect list's choices as display shapes: its fixed items by index, and "Original",
// the picture's own shape. The queue gives a task its aspect from here, and the letter
// box fits its bars to the same shapes.
#pragma once

#include <cstdint>

#include "TaskOptions.h"

// The aspect list's fixed choices by index; index 0 ("Original") is the picture's own.
struct TFixedAspect {
    int Index;
    TAspectRatio Aspect;
};
inline constexpr TFixedAspect FixedAspects[] = {{1, {4, 3}}, {2, {16, 9}}};

// The aspect for the aspect list's index: 1 is 4:3, 2 is 16:9; 0 ("Original") the
// picture's own width:height in lowest terms, 4:3 when its size is not known; any other
// index leaves the aspect unset.
TAspectRatio AspectRatioOf(int AspectIndex, int32_t Width, int32_t Height);
