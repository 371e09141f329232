/*
 * Checks that a picture conversion is possible before a scaler context is made or reused.
 * Unsupported turns each failed check into a message for the user. Cached runs that check first
 * and only then calls sws_getCachedContext. On failure Cached frees the context it was given and
 * returns nullptr, so the caller must always store the returned pointer in place of its old one.
 */
#include "PictureScaler.h"

#include "EngineText.h"

using engine_text::Printf;

namespace picture_scaler {

namespace {

const char *FormatName(AVPixelFormat Format)
{
    const char *name = ff.av_get_pix_fmt_name(Format);
    // Formats without a name, such as AV_PIX_FMT_NONE, print as "none" so the message never gets a
    // null string.
    return name ? name : "none";
}

std::string Describe(const Geometry &Picture)
{
    return Printf("%s %dx%d", FormatName(Picture.Format), Picture.Width, Picture.Height);
}

} // namespace

std::string Unsupported(const Geometry &From, const Geometry &To)
{
    // All four sizes must be positive; a zero or negative size on either side gives the message
    // even when both formats are supported.
    bool sizes = From.Width > 0 && From.Height > 0 && To.Width > 0 && To.Height > 0;
    if (sizes && ff.sws_isSupportedInput(From.Format) > 0 && ff.sws_isSupportedOutput(To.Format) > 0)
        return "";
    return Printf("Cannot convert pictures from %s to %s", Describe(From).c_str(), Describe(To).c_str());
}

SwsContext *Cached(SwsContext *Context, const Geometry &From, const Geometry &To, int Flags, std::string &Problem)
{
    Problem = Unsupported(From, To);
    if (!Problem.empty()) {
        ff.sws_freeContext(Context);
        return nullptr;
    }
    // Reuses Context when every parameter matches; otherwise a new context is made.
    SwsContext *cached = ff.sws_getCachedContext(Context, From.Width, From.Height, From.Format, To.Width, To.Height,
                                                 To.Format, Flags, nullptr, nullptr, nullptr);
    if (!cached)
        Problem = "Cannot get resampling context";
    return cached;
}

} // namespace picture_scaler
