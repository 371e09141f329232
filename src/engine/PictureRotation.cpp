// Pictures are turned plane by plane: each sample of the target takes the sample of the
// source that the turn brings there. Luma and chroma planes turn alike, so a format
// whose chroma is subsampled the same way in both directions (4:2:0, 4:4:4) keeps its
// layout.
#include "PictureRotation.h"

#include <cmath>
#include <cstdint>

namespace picture_rotation {

namespace {

// Zero can never be a real byte count, so it marks formats that cannot be turned.
constexpr int NoPlanes = 0;

// Bytes per sample of every plane (1 or 2), or NoPlanes for a format that is not planar.
int SampleBytes(const AVPixFmtDescriptor *Descriptor)
{
    // Palette, hardware and bit-packed formats do not keep one sample per step in each plane.
    if (!Descriptor || (Descriptor->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)))
        return NoPlanes;
    // A single-component format such as gray has one plane and passes without the planar flag.
    if (Descriptor->nb_components > 1 && !(Descriptor->flags & AV_PIX_FMT_FLAG_PLANAR))
        return NoPlanes;
    const int bytes = Descriptor->comp[0].step;
    // Every component must use the same step, start at offset 0 and be at most 16 bits deep.
    // yuv420p gives a step of 1; yuv420p10 has a step of 2 with depth 10 and gives 2.
    for (int c = 0; c < Descriptor->nb_components; ++c)
        if (Descriptor->comp[c].step != bytes || Descriptor->comp[c].offset != 0 || Descriptor->comp[c].depth > 16)
            return NoPlanes;
    return bytes == 1 || bytes == 2 ? bytes : NoPlanes;
}

// Each target sample is filled in turn by reading the source sample the clockwise turn brings
// there. For a 90 turn, target (x, y) takes source (y, H-1-x). With W=4 and H=2, target (0, 0)
// takes source (0, 1): the bottom-left corner moves to the top left.
template <class Sample>
void TurnPlane(const uint8_t *Source, int SourceLine, int SourceWidth, int SourceHeight, uint8_t *Target,
               int TargetLine, int Turn)
{
    const int targetWidth = SwapsSides(Turn) ? SourceHeight : SourceWidth;
    const int targetHeight = SwapsSides(Turn) ? SourceWidth : SourceHeight;
    auto at = [&](int X, int Y) {
        // The row index is widened before it is multiplied by the line size in bytes; X counts
        // samples, not bytes.
        return reinterpret_cast<const Sample *>(Source + static_cast<ptrdiff_t>(Y) * SourceLine)[X];
    };
    for (int y = 0; y < targetHeight; ++y) {
        auto *row = reinterpret_cast<Sample *>(Target + static_cast<ptrdiff_t>(y) * TargetLine);
        for (int x = 0; x < targetWidth; ++x)
            switch (Turn) {
            case 90: row[x] = at(y, SourceHeight - 1 - x); break;
            case 180: row[x] = at(SourceWidth - 1 - x, SourceHeight - 1 - y); break;
            // Target (x, y) takes source (W-1-y, x).
            default: row[x] = at(SourceWidth - 1 - y, x); break;   // 270
            }
    }
}

} // namespace

int UprightTurn(const AVStream *Stream)
{
    size_t size = 0;
    const uint8_t *matrix = ff.av_stream_get_side_data(Stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // The side data must hold the nine 32-bit entries of the 3x3 matrix; a missing or shorter
    // block means no turn.
    if (!matrix || size < 9 * sizeof(int32_t))
        return 0;
    const double counterClockwise = ff.av_display_rotation_get(reinterpret_cast<const int32_t *>(matrix));
    if (!std::isfinite(counterClockwise))
        return 0;
    // The counter-clockwise angle is negated and rounded to quarters; C++ % keeps the sign, so the
    // line below adds 4. An angle of 90 gives -1, then (−1+4)%4 = 3, which is 270.
    const int quarters = static_cast<int>(std::lround(-counterClockwise / 90.0)) % 4;
    return (quarters + 4) % 4 * 90;
}

bool CanTurn(AVPixelFormat Format, int Turn)
{
    const AVPixFmtDescriptor *descriptor = ff.av_pix_fmt_desc_get(Format);
    if (SampleBytes(descriptor) == NoPlanes)
        return false;
    // Chroma planes take the same mapping as luma, so quarter turns need equal subsampling in both
    // directions; 4:2:2 may turn only by 180.
    return !SwapsSides(Turn) || descriptor->log2_chroma_w == descriptor->log2_chroma_h;
}

bool Turn(const AVFrame *Source, AVFrame *Target, int Turn)
{
    const auto format = static_cast<AVPixelFormat>(Source->format);
    if (!CanTurn(format, Turn) || Target->format != Source->format)
        return false;
    const AVPixFmtDescriptor *descriptor = ff.av_pix_fmt_desc_get(format);
    const int bytes = SampleBytes(descriptor);
    // Up to four planes are turned, stopping at the first null data pointer. Planes 1 and 2 are
    // chroma, and plane 3 (alpha) is full size.
    for (int p = 0; p < 4 && Source->data[p]; ++p) {
        const bool chroma = p == 1 || p == 2;
        const int shiftX = chroma ? descriptor->log2_chroma_w : 0, shiftY = chroma ? descriptor->log2_chroma_h : 0;
        // Negating before the arithmetic shift rounds up: width 5 with shift 1 gives -5>>1 = -3,
        // so the width is 3.
        const int width = -((-Source->width) >> shiftX), height = -((-Source->height) >> shiftY);
        if (bytes == 1)
            TurnPlane<uint8_t>(Source->data[p], Source->linesize[p], width, height, Target->data[p], Target->linesize[p],
                               Turn);
        else
            TurnPlane<uint16_t>(Source->data[p], Source->linesize[p], width, height, Target->data[p],
                                Target->linesize[p], Turn);
    }
    return true;
}

} // namespace picture_rotation
