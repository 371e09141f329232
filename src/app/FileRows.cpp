/*
 * Turns a quick probe of a source file into a TFileRow and formats that row's numbers into column
 * texts. DescribeFile loads the file through TMediaProbe, copies size, rate, luma bit depth,
 * duration and track lists into the row, then closes the probe. The column functions format the
 * stored numbers when they are shown. A row whose State is ProbeError shows empty text in all
 * three columns, while a file without pictures shows a single space for size and rate.
 */
#include "FileRows.h"

#include <algorithm>
#include <cstdio>

#include "DurationTexts.h"
#include "MediaApi.h"
#include "MediaProbe.h"

namespace {

// A single space, kept distinct from the empty text that marks rows the probe could not read.
constexpr std::string_view NoVideo = " ";
constexpr std::string_view UnknownDuration = "Unknown";

std::string TwoDigits(int64_t Value)
{
    char text[32];
    // %02lld pads to at least two digits: 5 gives "05", 42 stays "42".
    std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(Value));
    return text;
}

// Bits per luma sample of a probed pixel format; 0 when the format is not known.
int32_t LumaBitDepth(int32_t PixelFormat)
{
    // A negative format is never passed to the lookup. An unknown format or one without components
    // yields 0, and comp[0] is the luma plane.
    const AVPixFmtDescriptor *descriptor =
        PixelFormat >= 0 ? ff.av_pix_fmt_desc_get(static_cast<AVPixelFormat>(PixelFormat)) : nullptr;
    return descriptor && descriptor->nb_components > 0 ? descriptor->comp[0].depth : 0;
}

} // namespace

std::string FormatDuration(std::string_view Separator, int64_t Seconds)
{
    return duration_text::HoursMinutesSeconds(Seconds, Separator);
}

std::string DurationText(int64_t DurationUs)
{
    if (DurationUs < 0)
        return std::string(UnknownDuration);
    // To the nearest second: a 4.999 s clip shows 5 s.
    return FormatDuration(":", duration_text::WholeSeconds(DurationUs, 1000000));
}

std::string FrameRateText(int32_t Num, int32_t Den, std::string_view DecimalPoint)
{
    if (Num <= 0 || Den <= 0)
        return std::string(NoVideo);
    // Hundredths, rounded half to even, in exact integer arithmetic.
    int64_t hundredths = int64_t{Num} * 100 / Den;
    const int64_t twiceRest = 2 * (int64_t{Num} * 100 % Den);
    if (twiceRest > Den || (twiceRest == Den && hundredths % 2 != 0))
        ++hundredths;
    std::string text = std::to_string(hundredths / 100);
    std::string decimals = TwoDigits(hundredths % 100);
    // Trailing zeros are trimmed. "00" has no non-zero digit, so npos + 1 is 0 and the whole
    // string is erased: 25/1 gives "25", and 2550 hundredths give "25.5".
    decimals.erase(decimals.find_last_not_of('0') + 1);
    if (!decimals.empty())
        text.append(DecimalPoint).append(decimals);
    return text;
}

std::string VideoSizeColumn(const TFileRow &Row)
{
    // Empty, not NoVideo, so a failed row reads blank rather than "no video".
    if (Row.State == TRowState::ProbeError)
        return std::string();
    if (Row.Width <= 0 || Row.Height <= 0)
        return std::string(NoVideo);
    return std::to_string(Row.Width) + "x" + std::to_string(Row.Height);
}

std::string FrameRateColumn(const TFileRow &Row, std::string_view DecimalPoint)
{
    if (Row.State == TRowState::ProbeError)
        return std::string();
    return FrameRateText(Row.FrameRate.Num, Row.FrameRate.Den, DecimalPoint);
}

std::string DurationColumn(const TFileRow &Row)
{
    return Row.State == TRowState::ProbeError ? std::string() : DurationText(Row.DurationUs);
}

TFileRow DescribeFile(TMediaProbe &Probe, const std::string &Path, const std::string &OutputExtension)
{
    TFileRow row;
    row.FileName = Path;
    row.Checked = true;
    if (!Probe.LoadFile(Path)) {
        row.State = TRowState::ProbeError;
        row.Progress = row_text::ProbeError;
        row.Message = Probe.ProbeError;
        // The log line joins the Progress text and the probe's message with ": ".
        AppendLog(row, std::string(row_text::ProbeError) + ": " + row.Message);
        return row;
    }
    if (Probe.VideoStreams != 0) {
        TVideoStreamInfo video;
        Probe.GetVideoStreamInfo(video);
        row.VideoBitDepth = LumaBitDepth(video.PixelFormat);
        // Negative probed sides are clamped to 0, which VideoSizeColumn shows as NoVideo.
        row.Width = std::max(video.Width, 0);
        row.Height = std::max(video.Height, 0);
        // The rate is stored only when both parts are positive; otherwise the row keeps its
        // default rate, which FrameRateText shows as " ".
        if (video.FrameRateNum > 0 && video.FrameRateDen > 0)
            row.FrameRate = {video.FrameRateNum, video.FrameRateDen};
    }
    TFileInfo info;
    Probe.GetFileInfo(info);
    // Every negative duration becomes -1, which DurationText shows as "Unknown".
    row.DurationUs = info.Duration < 0 ? -1 : info.Duration;
    row.Output = OutputExtension;
    row.AudioTracks = Probe.AudioTracks();
    row.SubtitleTracks = Probe.SubtitleTracks();
    Probe.CloseFile();
    return row;
}

bool ProbeFailed(const TFileRow &Row)
{
    return Row.State == TRowState::ProbeError;
}
