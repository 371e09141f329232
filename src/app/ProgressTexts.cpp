/*
 * Builds the progress and summary texts the window shows, translating through Qt with the context
 * "ProgressTexts", or "queue_text" for the all-done message. Fixed texts are only marked for
 * translation where they are declared and are translated when a text is built. Clock texts go
 * through duration_text, and lists of running files are joined with ", ".
 */
#include "ProgressTexts.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ConversionQueue.h"
#include "DurationTexts.h"
#include "FileRows.h"
#include "QtText.h"

namespace {

// Gives tr() the context "ProgressTexts", matching the context the marked strings were declared
// under.
struct ProgressTexts {
    Q_DECLARE_TR_FUNCTIONS(ProgressTexts)
};

struct TSummaryPart {
    // Points to the TBatchSummary count this part shows; Always keeps the part even when that
    // count is zero.
    int TBatchSummary::*Count;
    const char *Part;  // %1 is the count
    bool Always;
};
// The order here is the order of the parts in SummaryText; only the converted count is always
// shown.
constexpr TSummaryPart SummaryParts[] = {
    {&TBatchSummary::Converted, QT_TRANSLATE_NOOP("ProgressTexts", "%1 converted"), true},
    {&TBatchSummary::Failed, QT_TRANSLATE_NOOP("ProgressTexts", "%1 failed"), false},
    {&TBatchSummary::Stopped, QT_TRANSLATE_NOOP("ProgressTexts", "%1 stopped"), false},
    {&TBatchSummary::NotStarted, QT_TRANSLATE_NOOP("ProgressTexts", "%1 not started"), false},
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
    return duration_text::HoursMinutesSeconds(duration_text::WholeSeconds(Ms, 1000));
}

namespace {

std::string PlayTime(int64_t Ms, bool Hours)
{
    return duration_text::PlayerClock(duration_text::WholeSeconds(Ms, 1000), Hours);
}

} // namespace

std::string PlayTimeText(int64_t PositionMs, int64_t LengthMs)
{
    // Both halves take their format from the length, so they line up: a length of 3725000 ms (over
    // 3600000) also puts hours on the position.
    const bool hours = LengthMs >= 3600 * 1000;
    return PlayTime(PositionMs, hours) + " / " + PlayTime(LengthMs, hours);
}

std::string EstimatingShown()
{
    // EstimatingText is a string_view, so it is copied into a std::string to get a terminated C
    // string for the lookup.
    return StdStringOf(QCoreApplication::translate("ProgressTexts", std::string(EstimatingText).c_str()));
}

std::string ConvertingText(const std::vector<TRunningName> &Running, int Count)
{
    if (Running.empty())
        return std::string();
    const std::string ordinals =
        Joined(Running, [](const TRunningName &File) { return std::to_string(File.Ordinal); });
    const std::string names = Joined(Running, [](const TRunningName &File) { return File.Name; });
    return StdStringOf(ProgressTexts::tr("Converting %1 of %2: %3")
        .arg(QStringOf(ordinals), QString::number(Count), QStringOf(names)));
}

std::string BatchTimesText(int64_t ElapsedMs, int64_t RemainingMs, bool Estimating)
{
    QString text = ProgressTexts::tr("%1 elapsed").arg(QStringOf(ClockText(ElapsedMs)));
    if (RemainingMs >= 0)
        text += ", " + ProgressTexts::tr("%1 left").arg(QStringOf(ClockText(RemainingMs)));
    else if (Estimating)
        text += ", " + QStringOf(EstimatingShown());
    return StdStringOf(text);
}

std::string SummaryText(const TBatchSummary &Summary)
{
    std::string text;
    for (const TSummaryPart &part : SummaryParts) {
        const int count = Summary.*part.Count;
        // Example: 0 converted, 2 failed, 0 stopped and 0 not started gives "0 converted, 2
        // failed".
        if (count == 0 && !part.Always)
            continue;
        if (!text.empty())
            text += ", ";
        // The part is translated here, since the table only marks it.
        text += StdStringOf(QCoreApplication::translate("ProgressTexts", part.Part).arg(count));
    }
    return text;
}

std::string EndMessage(const TBatchSummary &Summary)
{
    return Summary.AllConverted()
               ? StdStringOf(QCoreApplication::translate("queue_text", std::string(queue_text::AllDone).c_str()))
               : SummaryText(Summary);
}

std::string TitleText(std::string_view Caption, int Percent)
{
    if (Percent < 0)
        return std::string(Caption);
    return std::to_string(Percent) + "% - " + std::string(Caption);
}
