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
#include <vector>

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

// A wall time rounded up to whole seconds: "0:42", "12:05", "1:02:05".
std::string RemainingTimeText(int64_t Milliseconds);

// The pace of a batch of files converting one after another or several at once. Its
// speed is the output time of all files together per wall time since the batch started
// (with two running at once it is about the sum of theirs); its remaining time is the
// output time still to write over that speed. Files whose duration is not known yet
// (not started, not probed) count with the mean duration of those that are known. A file
// that ended, however it ended, leaves what it did not write out of the batch.
class TBatchPace {
public:
    // Starts counting a batch of FileCount files (indexes 0..FileCount-1) at NowMs.
    void Start(int FileCount, int64_t NowMs);
    // A file's output duration known in advance (from its probe); optional, progress
    // reports give it too.
    void Expect(int File, int64_t TotalMs);
    // The file's conversion has started: its own pace counts from NowMs.
    void FileStarted(int File, int64_t NowMs);
    // A progress report of a started file; returns that file's own pace.
    TPace FileProgress(int File, int64_t OutputMs, int64_t TotalMs, int64_t NowMs);
    void FileEnded(int File);

    // The whole batch at NowMs.
    TPace Pace(int64_t NowMs) const;
    // Output time written as a percentage of the batch's whole output time, 0..100.
    int Percent() const;
    int64_t ElapsedMs(int64_t NowMs) const { return NowMs - StartMs; }

private:
    struct TFileShare {
        int64_t TotalMs = -1;     // -1: not known
        int64_t OutputMs = 0;
        int64_t StartedMs = -1;   // -1: not started
        bool Ended = false;
    };
    TFileShare *Share(int File);
    int64_t WrittenMs() const;
    // Output time the files that have not ended still have to write; -1 when a file's
    // duration cannot even be estimated.
    int64_t LeftToWriteMs() const;

    std::vector<TFileShare> Files;
    int64_t StartMs = 0;
};
