/*
 * Deinterlaces a picture by replacing every line with a 1-2-1 vertical blend of itself and its
 * neighbours, plane by plane. CanDeinterlace lets a caller test a pixel format beforehand.
 * DeinterlacePicture checks the format again and returns -1 without writing if it fails or the
 * size is not positive, and 0 after filling Destination. Only formats with one 8-bit sample per
 * byte, each component in a plane of its own, are taken.
 */
#include "Deinterlace.h"

#include <algorithm>
#include <cstring>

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
        // If two components share a plane, the format fails here, so each plane can be blended as
        // one run of independent bytes.
        if (component.depth != 8 || component.step != 1 || component.shift != 0 || planeUsed[component.plane])
            return false;
        planeUsed[component.plane] = true;
    }
    return true;
}

// Sixteen samples at a time in vector registers (widened to 16 bits for the sum), the
// rest of the line one by one.
using Bytes16 = uint8_t __attribute__((vector_size(16)));
using Words16 = uint16_t __attribute__((vector_size(32)));

void BlendLine(uint8_t *Out, const uint8_t *Above, const uint8_t *Line, const uint8_t *Below, int Width)
{
    int x = 0;
    // memcpy loads 16 bytes from any address, so lines need no alignment; a width under 16 goes
    // wholly to the byte loop.
    for (; x + 16 <= Width; x += 16) {
        Bytes16 above, line, below;
        std::memcpy(&above, Above + x, 16);
        std::memcpy(&line, Line + x, 16);
        std::memcpy(&below, Below + x, 16);
        const Words16 sum = __builtin_convertvector(above, Words16) + 2 * __builtin_convertvector(line, Words16) +
                            __builtin_convertvector(below, Words16) + 2;
        const Bytes16 blended = __builtin_convertvector(sum >> 2, Bytes16);
        std::memcpy(Out + x, &blended, 16);
    }
    for (; x < Width; ++x)
        Out[x] = static_cast<uint8_t>((Above[x] + 2 * Line[x] + Below[x] + 2) >> 2);
}

void BlendPlane(uint8_t *Destination, int DestinationLineSize, const uint8_t *Source, int SourceLineSize,
                int Width, int Height)
{
    for (int y = 0; y < Height; ++y) {
        // At the edges the missing neighbour is the line itself, so a one-line plane comes out
        // unchanged.
        const uint8_t *above = Source + static_cast<ptrdiff_t>(std::max(y - 1, 0)) * SourceLineSize;
        const uint8_t *line = Source + static_cast<ptrdiff_t>(y) * SourceLineSize;
        const uint8_t *below = Source + static_cast<ptrdiff_t>(std::min(y + 1, Height - 1)) * SourceLineSize;
        BlendLine(Destination + static_cast<ptrdiff_t>(y) * DestinationLineSize, above, line, below, Width);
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
        // Components 1 and 2 take the chroma subsampling, rounded up: a width of 1919 with
        // log2_chroma_w 1 gives 960 samples.
        const bool chroma = c == 1 || c == 2;
        const int planeWidth = chroma ? AV_CEIL_RSHIFT(Width, descriptor->log2_chroma_w) : Width;
        const int planeHeight = chroma ? AV_CEIL_RSHIFT(Height, descriptor->log2_chroma_h) : Height;
        BlendPlane(Destination[plane], DestinationLineSize[plane], Source[plane], SourceLineSize[plane],
                   planeWidth, planeHeight);
    }
    return 0;
}
