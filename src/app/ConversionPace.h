// How fast conversions go and how long they still need, worked out from the values of
// their progress reports: the output time written so far, the whole output's duration,
// and the wall-clock time since the conversion started. Speed is output time per wall
// time ("2.5x": a minute of video in 24 seconds). The window's rows and status bar and
// the command line's status line show the same figures through these functions.
//
// Times are milliseconds; "now" values come from any steady clock the caller keeps (the
// functions never read a clock, so that they give the same answer for the same values).
#pragma once

#include <cstdint>
#include <string>

struct TPace {
    double Speed = 0;             // x real time; 0 while not known
    int64_t RemainingMs = -1;     // wall time still needed; -1 while not known
    bool SpeedKnown() const { return Speed > 0; }
    bool RemainingKnown() const { return RemainingMs >= 0; }
};

// The pace of one conversion. Nothing is known before output time has been written and
// wall time has passed, nor for a report without a usable base (ProgressKnown). The
// remaining time is not known for a source of unknown duration, whose total is the time
// limit the queue gives it (UnknownDurationRecordingTime).
TPace FilePace(int64_t OutputMs, int64_t TotalMs, int64_t WallMs);

// "2.5x"; one decimal below 10 (two below 0.1), none from 10 up; a point as the decimal
// separator whatever the locale. A negative speed (not known) gives an empty text.
std::string SpeedText(double Speed);

// A wall time to the nearest second: "0:42", "12:05", "1:02:05".
std::string RemainingTimeText(int64_t Milliseconds);
