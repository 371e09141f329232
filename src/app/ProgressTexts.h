// The texts the window shows while a batch runs and when it ends: a file's speed and
// remaining time, the status line, the batch's times, the end summary and the window
// title with the batch's percentage.
#pragma once

#include <QtGlobal>  // QT_TRANSLATE_NOOP

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "BatchProgress.h"
#include "ConversionPace.h"  // SpeedText

// The status line while the running files close after a Stop (shown through
// Translated("ProgressTexts", ...)).
inline constexpr std::string_view StoppingText = QT_TRANSLATE_NOOP("ProgressTexts", "Stopping...");
// A time left not told yet: the file (or every file) has run too short a while.
inline constexpr std::string_view EstimatingText = QT_TRANSLATE_NOOP("ProgressTexts", "estimating...");
// EstimatingText in the user's language.
std::string EstimatingShown();

// A time span as hours:minutes:seconds, rounded to the second: 12400 -> "00:00:12".
// Negative spans (not known) give an empty text.
std::string ClockText(int64_t Ms);

// A place in a media file and its length, as a player shows them: "00:01 / 00:04",
// with hours when the length has any ("0:59:30 / 1:02:05").
std::string PlayTimeText(int64_t PositionMs, int64_t LengthMs);

// The texts below are in the user's language when a translation is installed.

// A running file of the status line: its place in the batch and its name.
struct TRunningName {
    int Ordinal = 0;
    std::string Name;
};
// "Converting 2 of 5: clip.avi"; with several at once "Converting 2, 3 of 5: a.avi, b.avi".
// Nothing running gives an empty text.
std::string ConvertingText(const std::vector<TRunningName> &Running, int Count);

// "00:01:05 elapsed, 00:02:10 left"; "00:00:01 elapsed, estimating..." while the time
// left is not told yet (Estimating); without either only the elapsed one.
std::string BatchTimesText(int64_t ElapsedMs, int64_t RemainingMs, bool Estimating = false);

// "3 converted, 1 failed, 1 stopped, 2 not started"; the parts after the first only when
// there are any.
std::string SummaryText(const TBatchSummary &Summary);

// The message at the end of a batch: "All Conversions Completed" when every file was
// converted, otherwise what happened (SummaryText).
std::string EndMessage(const TBatchSummary &Summary);

// The window's title during a batch, "42% - Quillon"; a negative percentage gives the
// caption alone.
std::string TitleText(std::string_view Caption, int Percent);
