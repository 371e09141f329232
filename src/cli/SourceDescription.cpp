#include "SourceDescription.h"

#include <cstdio>

#include "MediaProbe.h"

namespace {

constexpr std::string_view NoVideo = " ";
constexpr std::string_view UnknownDuration = "Unknown";
constexpr std::string_view ProbeFailed = "Error";

std::string TwoDigits(int64_t Value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(Value));
    return text;
}

// Hours:minutes:seconds, each at least two digits: 3725 s -> "01:02:05".
std::string DurationText(int64_t DurationUs)
{
    if (DurationUs < 0)
        return std::string(UnknownDuration);
    const int64_t seconds = DurationUs / 1000000;
    const int64_t minutes = seconds / 60;
    return TwoDigits(minutes / 60) + ":" + TwoDigits(minutes % 60) + ":" + TwoDigits(seconds % 60);
}

// Num/Den rounded to two decimals (halves to even), shortest form: 30000/1001 -> "29.97".
std::string FrameRateText(int32_t Num, int32_t Den)
{
    if (Num <= 0 || Den <= 0)
        return std::string(NoVideo);
    int64_t hundredths = int64_t{Num} * 100 / Den;
    const int64_t twiceRest = 2 * (int64_t{Num} * 100 % Den);
    if (twiceRest > Den || (twiceRest == Den && hundredths % 2 != 0))
        ++hundredths;
    std::string text = std::to_string(hundredths / 100);
    std::string decimals = TwoDigits(hundredths % 100);
    decimals.erase(decimals.find_last_not_of('0') + 1);
    return decimals.empty() ? text : text + "." + decimals;
}

} // namespace

TSourceDescription DescribeSource(TMediaProbe &Probe, const std::string &Path)
{
    TSourceDescription description;
    TFileRow &row = description.Row;
    row.FileName = Path;
    if (!Probe.LoadFile(Path)) {
        row.Progress = ProbeFailed;
        description.Error = Probe.ProbeError;
        return description;
    }
    description.Readable = true;
    if (Probe.VideoStreams != 0) {
        TVideoStreamInfo video;
        Probe.GetVideoStreamInfo(video);
        row.VideoSize = std::to_string(video.Width) + "x" + std::to_string(video.Height);
        row.FrameRate = FrameRateText(video.FrameRateNum, video.FrameRateDen);
    } else {
        row.VideoSize = NoVideo;
        row.FrameRate = NoVideo;
    }
    TFileInfo info;
    Probe.GetFileInfo(info);
    row.Duration = DurationText(info.Duration);
    Probe.CloseFile();
    return description;
}
