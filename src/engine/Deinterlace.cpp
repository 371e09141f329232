#include "Deinterlace.h"

#include <algorithm>

#include "MediaApi.h"

namespace {

// One sample per byte, each component in a plane of its own, no palette: the lines of
// every plane can be blended independently.
bool IsPlanarByteFormat(const AVPixFmtDescriptor *Descriptor)
{
    constexpr uint64_t Unsupported =
        AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_RGB;
    if (!Descriptor || (Descriptor->flags & Unsupported) || Descriptor->nb_components == 0)
        return false;
    bool planeUsed[4] = {};
    for (int c = 0; c < Descriptor->nb_components; ++c) {
        const AVComponentDescriptor &component = Descriptor->comp[c];
        if (component.depth != 8 || component.step != 1 || component.shift != 0 || planeUsed[component.plane])
            return false;
        planeUsed[component.plane] = true;
    }
    return true;
}

void BlendPlane(uint8_t *Destination, int DestinationLineSize, const uint8_t *Source, int SourceLineSize,
                int Width, int Height)
{
    for (int y = 0; y < Height; ++y) {
        const uint8_t *above = Source + static_cast<ptrdiff_t>(std::max(y - 1, 0)) * SourceLineSize;
        const uint8_t *line = Source + static_cast<ptrdiff_t>(y) * SourceLineSize;
        const uint8_t *below = Source + static_cast<ptrdiff_t>(std::min(y + 1, Height - 1)) * SourceLineSize;
        uint8_t *out = Destination + static_cast<ptrdiff_t>(y) * DestinationLineSize;
        for (int x = 0; x < Width; ++x)
            out[x] = static_cast<uint8_t>((above[x] + 2 * line[x] + below[x] + 2) >> 2);
    }
}

} // namespace

bool CanDeinterlace(AVPixelFormat Format)
{
    return IsPlanarByteFormat(ff.av_pix_fmt_desc_get(Format));
}

int DeinterlacePicture(uint8_t *const Destination[4], const int DestinationLineSize[4],
                       const uint8_t *const Source[4], const int SourceLineSize[4],
                       AVPixelFormat Format, int Width, int Height)
{
    const AVPixFmtDescriptor *descriptor = ff.av_pix_fmt_desc_get(Format);
    if (Width <= 0 || Height <= 0 || !IsPlanarByteFormat(descriptor))
        return -1;
    for (int c = 0; c < descriptor->nb_components; ++c) {
        const int plane = descriptor->comp[c].plane;
        const bool chroma = c == 1 || c == 2;
        const int planeWidth = chroma ? AV_CEIL_RSHIFT(Width, descriptor->log2_chroma_w) : Width;
        const int planeHeight = chroma ? AV_CEIL_RSHIFT(Height, descriptor->log2_chroma_h) : Height;
        BlendPlane(Destination[plane], DestinationLineSize[plane], Source[plane], SourceLineSize[plane],
                   planeWidth, planeHeight);
    }
    return 0;
}
