/*
 * Sizes one buffer of padded rows and copies RowBytes per row between it and a picture with its
 * own line size, so the padding bytes on either side are never read or written.
 */
#include "FrameBitmap.h"

#include <cstring>

TFrameBitmap::TFrameBitmap(int Width, int Height)
    : BitmapWidth(Width > 0 ? Width : 0), BitmapHeight(Height > 0 ? Height : 0),
      BitmapStride((BitmapWidth * 3 + 3) & ~3),
      Pixels(static_cast<size_t>(BitmapStride) * BitmapHeight)
{
}

void TFrameBitmap::FromPicture(const uint8_t *Data, int LineSize)
{
    for (int row = 0; row < BitmapHeight; ++row)
        std::memcpy(ScanLine(row), Data + static_cast<ptrdiff_t>(row) * LineSize, RowBytes());
}

void TFrameBitmap::ToPicture(uint8_t *Data, int LineSize) const
{
    for (int row = 0; row < BitmapHeight; ++row)
        std::memcpy(Data + static_cast<ptrdiff_t>(row) * LineSize, ScanLine(row), RowBytes());
}
