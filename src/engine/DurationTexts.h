// The one place durations become clock texts ("01:02:05"), for every display of the
// program: the file list, the batch's elapsed and remaining times, the preview's player
// clock, the trim range, the engine's note on an input that ended early.
//
// A display first takes whole seconds by the rounding that suits what it shows (each
// caller says which and why), then formats them here. The rules:
//   - Down:     the second a position is in; a running clock never shows a second before
//               it has passed (the player).
//   - HalfUp:   the nearest second, halves up (elapsed and remaining times, the times of
//               the engine's notes).
//   - HalfEven: the nearest second, halves to the even one (the file list's durations, as
//               the program has always shown them and stored them in queue files).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace duration_text {

enum class TRounding { Down, HalfUp, HalfEven };

// Whole seconds of a non-negative count of Unit parts of a second (1000 for
// milliseconds, 1000000 for microseconds).
int64_t WholeSeconds(int64_t Parts, int64_t Unit, TRounding Rounding);
// Whole seconds of a non-negative number of seconds, halves up.
int64_t WholeSeconds(double Seconds);

// "HH:MM:SS" with at least two digits for the hours ("100:00:00"); Separator between the
// three parts.
std::string HoursMinutesSeconds(int64_t Seconds, std::string_view Separator = ":");
// "H:MM:SS" with hours, "MM:SS" without (minutes then count on past 59).
std::string PlayerClock(int64_t Seconds, bool Hours);
// "HH:MM:SS.mmm".
std::string HoursMinutesSecondsMs(int64_t Milliseconds);

} // namespace duration_text
