/*
 * Chooses the pixel format of an output video stream from the encoder's list of formats, which
 * ends at AV_PIX_FMT_NONE. A format named for the output wins when the encoder lists it. Otherwise
 * the first 8-bit 4:2:0 format in the encoder's own order is used.
 */
#include "PixelFormatChoice.h"

namespace pixel_format_choice {

namespace {

// Encoder->pix_fmts must not be null; callers check hasList first.
bool Listed(const AVCodec *Encoder, int Format)
{
    for (const AVPixelFormat *format = Encoder->pix_fmts; *format != AV_PIX_FMT_NONE; ++format)
        if (*format == Format)
            return true;
    return false;
}

} // namespace

bool IsEightBit420(AVPixelFormat Format)
{
    const AVPixFmtDescriptor *descriptor = ff.av_pix_fmt_desc_get(Format);
    // A value of 1 for both log2 fields means chroma is halved across and down; 4:2:2 has 0 for
    // the height and is refused.
    if (!descriptor || descriptor->nb_components < 3 || descriptor->log2_chroma_w != 1 || descriptor->log2_chroma_h != 1)
        return false;
    if (descriptor->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM))
        return false;
    for (int c = 0; c < descriptor->nb_components; ++c)
        if (descriptor->comp[c].depth != 8)
            return false;
    return true;
}

AVPixelFormat OutputPixelFormat(const AVCodec *Encoder, int Requested, bool Named)
{
    const bool hasList = Encoder && Encoder->pix_fmts;
    if (Named)
        return !hasList || Listed(Encoder, Requested) ? static_cast<AVPixelFormat>(Requested) : Encoder->pix_fmts[0];
    if (!hasList)
        return AV_PIX_FMT_YUV420P;
    // The encoder's own order: the first 8-bit 4:2:0 format it lists is its preferred one
    // (the JPEG encoders list their full-range variant first).
    for (const AVPixelFormat *format = Encoder->pix_fmts; *format != AV_PIX_FMT_NONE; ++format)
        if (IsEightBit420(*format))
            return *format;
    // Reached only when the encoder lists no 8-bit 4:2:0 format, for example one that lists only
    // RGB formats.
    return Listed(Encoder, Requested) ? static_cast<AVPixelFormat>(Requested) : Encoder->pix_fmts[0];
}

} // namespace pixel_format_choice
