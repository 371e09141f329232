#include "ProgressTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ConversionQueue.h"
#include "DurationTexts.h"
#include "FileRows.h"

namespace {

struct TSummaryPart {
    int TBatchSummary::*Count;
    std::string_view Word;
    bool Always;
};
constexpr TSummaryPart SummaryParts[] = {
    {&TBatchSummary::Converted, "converted", true},
    {&TBatchSummary::Failed, "failed", false},
    {&TBatchSummary::Stopped, "stopped", false},
    {&TBatchSummary::NotStarted, "not started", false},
};

template <typename T, typename Text>
std::string Joined(const std::vector<T> &Items, Text Of)
{
    std::string joined;
    for (const T &item : Items) {
        if (!joined.empty())
            joined += ", ";
        joined += Of(item);
    }
    return joined;
}

} // namespace

std::string ClockText(int64_t Ms)
{
    if (Ms < 0)
        return std::string();
    // Elapsed and remaining times of a batch: the nearest second, halves up.
    using duration_text::TRounding;
    return duration_text::HoursMinutesSeconds(duration_text::WholeSeconds(Ms, 1000, TRounding::HalfUp));
}

namespace {

std::string PlayTime(int64_t Ms, bool Hours)
{
    // A player's clock shows the second the position is in, never one not yet reached.
    using duration_text::TRounding;
    return duration_text::PlayerClock(duration_text::WholeSeconds(std::max<int64_t>(Ms, 0), 1000, TRounding::Down),
                                      Hours);
}

} // namespace

std::string PlayTimeText(int64_t PositionMs, int64_t LengthMs)
{
    const bool hours = LengthMs >= 3600 * 1000;
    return PlayTime(PositionMs, hours) + " / " + PlayTime(LengthMs, hours);
}

std::string ConvertingText(const std::vector<TRunningName> &Running, int Count)
{
    if (Running.empty())
        return std::string();
    return "Converting " + Joined(Running, [](const TRunningName &File) { return std::to_string(File.Ordinal); }) +
           " of " + std::to_string(Count) + ": " + Joined(Running, [](const TRunningName &File) { return File.Name; });
}

std::string BatchTimesText(int64_t ElapsedMs, int64_t RemainingMs, bool Estimating)
{
    std::string text = ClockText(ElapsedMs) + " elapsed";
    if (RemainingMs >= 0)
        text += ", " + ClockText(RemainingMs) + " left";
    else if (Estimating)
        text += ", " + std::string(EstimatingText);
    return text;
}

std::string SummaryText(const TBatchSummary &Summary)
{
    std::string text;
    for (const TSummaryPart &part : SummaryParts) {
        const int count = Summary.*part.Count;
        if (count == 0 && !part.Always)
            continue;
        if (!text.empty())
            text += ", ";
        text += std::to_string(count) + " " + std::string(part.Word);
    }
    return text;
}

std::string EndMessage(const TBatchSummary &Summary)
{
    return Summary.AllConverted() ? std::string(queue_text::AllDone) : SummaryText(Summary);
}

std::string TitleText(std::string_view Caption, int Percent)
{
    if (Percent < 0)
        return std::string(Caption);
    return std::to_string(Percent) + "% - " + std::string(Caption);
}
