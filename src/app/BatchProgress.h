// The accounting of one batch in the window: which rows belong to it, how far each one
// has come, and from that the batch's share done (weighed by the files' durations), its
// elapsed and remaining time, the size written and the end summary.
//
// Rows are planned when the batch starts (every checked row, in list order); a row the
// walk finds unchecked by then is dropped, a row checked later is planned when the walk
// reaches it. The clock is passed in, so that the arithmetic can be checked exactly.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "FileRow.h"

using TBatchClock = std::chrono::steady_clock;

// What one progress report says about its file's pace. Known only once the engine
// reports an output time.
struct TFilePace {
    bool Known = false;
    int Percent = 0;             // 0..100
    double Speed = 0;            // output time per wall time ("x real time")
    int64_t RemainingMs = -1;    // -1 while the speed is not known
};

// What a batch came to: its files by outcome.
struct TBatchSummary {
    int Converted = 0;
    int Failed = 0;
    int Stopped = 0;
    // Every file of the batch was converted.
    bool AllConverted() const { return Failed == 0 && Stopped == 0; }
};

class TBatchProgress {
public:
    void Begin(TBatchClock::time_point Now);
    // A file of the batch; a duration of 0 or less is unknown and weighs as much as the
    // batch's files do on average.
    void Plan(int Row, int64_t DurationMs);
    void Drop(int Row);
    bool Planned(int Row) const;

    void Started(int Row, TBatchClock::time_point Now);
    // A progress report: the output time reached, the total it is heading for (both in
    // ms, as the engine reports them) and the size written so far.
    TFilePace Report(int Row, int64_t OutputMs, int64_t TotalMs, int64_t Size, TBatchClock::time_point Now);
    void Ended(int Row, TRowState Outcome);

    // The number of files in the batch, and a row's place among them from 1 (0 when it
    // is not one of them): "Converting 2 of 5".
    int Count() const { return static_cast<int>(Files.size()); }
    int Ordinal(int Row) const;

    // The batch's share done, 0..1, and as a percentage.
    double Fraction() const;
    int Percent() const;
    int64_t ElapsedMs(TBatchClock::time_point Now) const;
    // -1 until enough of the batch is done to tell.
    int64_t RemainingMs(TBatchClock::time_point Now) const;
    // The bytes written by the batch's files: the finished ones and the running ones.
    int64_t WrittenBytes() const;
    TBatchSummary Summary() const;

private:
    struct TFile {
        int Row = -1;
        int64_t DurationMs = 0;
        double Done = 0;                 // 0..1
        int64_t Size = 0;
        TRowState State = TRowState::Idle;
        TBatchClock::time_point StartedAt{};
    };
    TFile *Find(int Row);
    const TFile *Find(int Row) const;
    double Weight(const TFile &File, double Unknown) const;

    std::vector<TFile> Files;   // in row order
    TBatchClock::time_point BeganAt{};
};
