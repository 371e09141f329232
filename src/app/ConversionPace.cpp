#include "ConversionPace.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "ConversionQueue.h"

namespace {

// Decimals shown for a speed below each bound: enough to tell slow speeds apart, no
// false precision for fast ones.
struct TSpeedDigits {
    double Below;
    int Decimals;
};
constexpr std::array<TSpeedDigits, 3> SpeedDigits{{{0.1, 2}, {10.0, 1}, {INFINITY, 0}}};

std::string TwoDigits(int64_t Value)
{
    return (Value < 10 ? "0" : "") + std::to_string(Value);
}

bool DurationKnown(int64_t TotalMs)
{
    return TotalMs > 0 && TotalMs != UnknownDurationRecordingTime;
}

} // namespace

TPace FilePace(int64_t OutputMs, int64_t TotalMs, int64_t WallMs)
{
    TPace pace;
    if (OutputMs <= 0 || WallMs <= 0 || !ProgressKnown(OutputMs, TotalMs))
        return pace;
    pace.Speed = static_cast<double>(OutputMs) / static_cast<double>(WallMs);
    if (DurationKnown(TotalMs))
        pace.RemainingMs = std::llround(static_cast<double>(std::max<int64_t>(TotalMs - OutputMs, 0)) / pace.Speed);
    return pace;
}

std::string SpeedText(double Speed)
{
    if (!(Speed >= 0))
        return std::string();
    int decimals = 0;
    for (const TSpeedDigits &digits : SpeedDigits)
        if (Speed < digits.Below) {
            decimals = digits.Decimals;
            break;
        }
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, Speed, std::chars_format::fixed, decimals);
    if (error != std::errc())
        return "?x";
    return std::string(text, end) + "x";
}

std::string RemainingTimeText(int64_t Milliseconds)
{
    const int64_t seconds = (std::max<int64_t>(Milliseconds, 0) + 999) / 1000;
    const int64_t minutes = seconds / 60;
    const std::string secondsText = TwoDigits(seconds % 60);
    if (minutes < 60)
        return std::to_string(minutes) + ":" + secondsText;
    return std::to_string(minutes / 60) + ":" + TwoDigits(minutes % 60) + ":" + secondsText;
}

// ------------------------------------------------------------------ the batch

void TBatchPace::Start(int FileCount, int64_t NowMs)
{
    Files.assign(static_cast<size_t>(std::max(FileCount, 0)), TFileShare());
    StartMs = NowMs;
}

TBatchPace::TFileShare *TBatchPace::Share(int File)
{
    return File >= 0 && static_cast<size_t>(File) < Files.size() ? &Files[static_cast<size_t>(File)] : nullptr;
}

void TBatchPace::Expect(int File, int64_t TotalMs)
{
    if (TFileShare *share = Share(File); share && DurationKnown(TotalMs))
        share->TotalMs = TotalMs;
}

void TBatchPace::FileStarted(int File, int64_t NowMs)
{
    if (TFileShare *share = Share(File))
        share->StartedMs = NowMs;
}

TPace TBatchPace::FileProgress(int File, int64_t OutputMs, int64_t TotalMs, int64_t NowMs)
{
    TFileShare *share = Share(File);
    if (!share || share->Ended || !ProgressKnown(OutputMs, TotalMs))
        return TPace();
    Expect(File, TotalMs);
    share->OutputMs = std::min(OutputMs, TotalMs);
    const int64_t started = share->StartedMs >= 0 ? share->StartedMs : StartMs;
    return FilePace(OutputMs, TotalMs, NowMs - started);
}

void TBatchPace::FileEnded(int File)
{
    if (TFileShare *share = Share(File))
        share->Ended = true;
}

int64_t TBatchPace::WrittenMs() const
{
    int64_t written = 0;
    for (const TFileShare &file : Files)
        written += file.OutputMs;
    return written;
}

int64_t TBatchPace::LeftToWriteMs() const
{
    int64_t knownTotal = 0;
    int knownCount = 0;
    for (const TFileShare &file : Files)
        if (file.TotalMs > 0) {
            knownTotal += file.TotalMs;
            ++knownCount;
        }
    int64_t left = 0;
    for (const TFileShare &file : Files) {
        if (file.Ended)
            continue;
        if (file.TotalMs <= 0 && knownCount == 0)
            return -1;
        const int64_t total = file.TotalMs > 0 ? file.TotalMs : knownTotal / knownCount;
        left += std::max<int64_t>(total - file.OutputMs, 0);
    }
    return left;
}

TPace TBatchPace::Pace(int64_t NowMs) const
{
    TPace pace;
    const int64_t written = WrittenMs();
    const int64_t elapsed = ElapsedMs(NowMs);
    if (written <= 0 || elapsed <= 0)
        return pace;
    pace.Speed = static_cast<double>(written) / static_cast<double>(elapsed);
    if (const int64_t left = LeftToWriteMs(); left >= 0)
        pace.RemainingMs = std::llround(static_cast<double>(left) / pace.Speed);
    return pace;
}

int TBatchPace::Percent() const
{
    const int64_t written = WrittenMs();
    const int64_t left = LeftToWriteMs();
    if (left < 0)
        return 0;
    if (written + left == 0)
        return 100;   // every file has ended
    return static_cast<int>(written * 100 / (written + left));
}
