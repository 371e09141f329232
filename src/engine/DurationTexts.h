// The one place durations become clock texts ("01:02:05"), for every display of the
// program: the file list, the batch's elapsed and remaining times, quillon-cli's time
// left, the preview's player clock, the trim range, the engine's note on an input that
// ended early.
//
// Every display takes whole seconds by one rule, the nearest second with halves up
// (WholeSeconds), so that one duration reads the same wherever it is shown: a 4.5 s clip
// is "00:00:05" in the list, at the end of the player's bar and in a note. Only the trim
// range shows milliseconds, exactly as typed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace duration_text {

// Whole seconds of a non-negative count of Unit parts of a second (1000 for
// milliseconds, 1000000 for microseconds), to the nearest second, halves up; a negative
// count is 0.
int64_t WholeSeconds(int64_t Parts, int64_t Unit);
// The same for a number of seconds.
int64_t WholeSeconds(double Seconds);

// "HH:MM:SS" with at least two digits for the hours ("100:00:00"); Separator between the
// three parts.
std::string HoursMinutesSeconds(int64_t Seconds, std::string_view Separator = ":");
// "H:MM:SS" with hours, "MM:SS" without (minutes then count on past 59).
std::string PlayerClock(int64_t Seconds, bool Hours);
// "M:SS" under an hour, "H:MM:SS" from an hour on: a short time left on a status line.
std::string CompactClock(int64_t Seconds);
// "HH:MM:SS.mmm".
std::string HoursMinutesSecondsMs(int64_t Milliseconds);

} // namespace duration_text
