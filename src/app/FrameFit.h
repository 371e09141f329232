// The frame sizes of today's formats: a size item stands for a 16:9 box ("1080p" is
// 1920 x 1080; the boxes are the items' values in ChoiceItems.h), the largest the
// picture may take. A larger picture is scaled down to the
// largest size that fits inside the box with the source's shape; a picture that already
// fits keeps its own size: a box never enlarges a source. Both sides come out even
// (4:2:0 pictures have half-size chroma). A portrait source (taller than wide) is fitted
// into the box turned upright, so that "1080p" of a phone video is 1080 wide.
#pragma once

#include <cstdint>

struct TFrameDimensions {
    int32_t Width = 0, Height = 0;
    bool operator==(const TFrameDimensions &) const = default;
};

// Source fitted into Box as described above. Source must have both sides positive.
TFrameDimensions FitInside(TFrameDimensions Source, TFrameDimensions Box);

// The source's own size with each side moved to the nearest even number (halves up):
// 251 x 141 gives 252 x 142.
TFrameDimensions EvenSize(TFrameDimensions Source);
