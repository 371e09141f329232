/*
 * Reads typed trim times into milliseconds, writes them back, checks a range against a file's
 * duration, and copies a range into a task's records. ParseTrimTime splits on colons and leaves
 * each part to WholeNumber and Seconds. Each part is capped against MaxTrimMs before it is
 * multiplied, so no sum overflows.
 */
#include "TrimRange.h"
#include "QtText.h"

#include <QCoreApplication>

#include <charconv>
#include <cstdio>
#include <vector>

#include "DurationTexts.h"
#include "TaskOptions.h"

namespace {

// 100 hours is 360,000,000 ms, which still fits the int32_t fields that ApplyTrim fills.
constexpr int64_t MaxTrimMs = 100LL * 3600 * 1000;

// Digits only, as a whole number.
std::optional<int64_t> WholeNumber(std::string_view Text)
{
    int64_t value = 0;
    const char *end = Text.data() + Text.size();
    // For a signed type, from_chars takes a leading '-', hence the test for value < 0. It takes no
    // '+' and no spaces.
    auto [stop, error] = std::from_chars(Text.data(), end, value);
    if (Text.empty() || error != std::errc() || stop != end || value < 0)
        return std::nullopt;
    return value;
}

// "ss" or "ss.mmm" (one to three decimals) as milliseconds.
std::optional<int64_t> Seconds(std::string_view Text)
{
    const size_t point = Text.find('.');
    const auto whole = WholeNumber(Text.substr(0, point));
    if (!whole)
        return std::nullopt;
    int64_t fraction = 0;
    if (point != std::string_view::npos) {
        std::string_view digits = Text.substr(point + 1);
        if (digits.empty() || digits.size() > 3)
            return std::nullopt;
        const auto value = WholeNumber(digits);
        if (!value)
            return std::nullopt;
        fraction = *value;
        // Pads the decimals to milliseconds: "2.5" gives 5, then 50, then 500, so 2500 in all.
        for (size_t i = digits.size(); i < 3; ++i)
            fraction *= 10;
    }
    if (*whole > MaxTrimMs / 1000)
        return std::nullopt;
    return *whole * 1000 + fraction;
}

} // namespace

std::optional<int64_t> ParseTrimTime(std::string_view Text)
{
    std::vector<std::string_view> parts;
    // "1:02.5" splits into "1" and "02.5". An empty part, as in "1::2" or after a trailing colon,
    // later fails as no number.
    for (size_t from = 0;;) {
        const size_t colon = Text.find(':', from);
        parts.push_back(Text.substr(from, colon == std::string_view::npos ? std::string_view::npos : colon - from));
        if (colon == std::string_view::npos)
            break;
        from = colon + 1;
    }
    if (parts.size() > 3)
        return std::nullopt;
    auto seconds = Seconds(parts.back());
    if (!seconds)
        return std::nullopt;
    int64_t total = *seconds;
    if (parts.size() > 1) {
        // Minutes and seconds below 60 once a larger unit is given.
        if (*seconds >= 60000)
            return std::nullopt;
        // With two parts the minutes may pass 59 ("90:00" is 5,400,000 ms), up to 6000. With three
        // parts they must be below 60, and the hours at most 100.
        const auto minutes = WholeNumber(parts[parts.size() - 2]);
        if (!minutes || (parts.size() == 3 && *minutes >= 60) || *minutes > MaxTrimMs / 60000)
            return std::nullopt;
        total += *minutes * 60000;
        if (parts.size() == 3) {
            const auto hours = WholeNumber(parts[0]);
            if (!hours || *hours > MaxTrimMs / 3600000)
                return std::nullopt;
            total += *hours * 3600000;
        }
    }
    // Parts can each be in range yet add up past the cap, so "100:00:01" is refused here.
    if (total > MaxTrimMs)
        return std::nullopt;
    return total;
}

std::string TrimTimeText(int64_t Milliseconds)
{
    // Exact to the millisecond, as the trim points are typed: no rounding.
    return duration_text::HoursMinutesSecondsMs(Milliseconds);
}

std::string TrimProblem(const TTrimRange &Range, int64_t DurationMs)
{
    // A negative start counts as 0, so an end of 0 is always refused.
    const int64_t start = Range.StartMs < 0 ? 0 : Range.StartMs;
    if (Range.EndMs >= 0 && Range.EndMs <= start)
        return StdStringOf(QCoreApplication::translate("TrimRange", "the end %1 is not after the start %2")
            .arg(QStringOf(TrimTimeText(Range.EndMs)), QStringOf(TrimTimeText(start))));
    // This check is skipped when the duration is negative, meaning unknown.
    if (DurationMs >= 0 && start >= DurationMs)
        return StdStringOf(QCoreApplication::translate("TrimRange", "the start %1 is at or past the end of the file (%2)")
            .arg(QStringOf(TrimTimeText(start)), QStringOf(TrimTimeText(DurationMs))));
    return {};
}

void ApplyTrim(const TTrimRange &Range, TInputOptions &Input)
{
    // A start of 0 or -1 leaves StartTime as it was.
    if (Range.StartMs > 0)
        Input.StartTime = static_cast<int32_t>(Range.StartMs);
}

void ApplyTrim(const TTrimRange &Range, TOutputOptions &Output)
{
    // The recording time is a length, not an end point: start 2000 and end 62500 give 60500 ms.
    if (Range.EndMs >= 0)
        Output.RecordingTime = static_cast<int32_t>(Range.EndMs - (Range.StartMs > 0 ? Range.StartMs : 0));
}
