// The accounting of one batch: which files belong to it, how far each one has come, and
// from that the batch's share done (weighed by the files' durations), its elapsed and
// remaining time, the size written and the end summary. The window, quillon-cli and any
// other front end that runs files on a number of slots (processes, machines) keep their
// batch in one of these, so that they all tell the same time left.
//
// Files are known by an id the caller chooses (a row's id, a file's index), never by a
// place in a list, so that rows may move while the batch runs. The clock is passed in:
// the arithmetic gives the same answer for the same values and can be checked exactly.
//
// The time left is what the remaining work takes on the slots that run it: each running
// file keeps its slot for what it still has to write, at its own speed over its last
// seconds, and the files still waiting take, in order, the slot that frees first, at the
// speed the batch has seen per slot so far, scaled by what a second of each costs (a
// second of 640x480 pictures takes several times one of 160x120: ConversionCost). Where
// the files share the machine, once no file is left to take a freed slot those still
// running go faster by as much as fewer share it (a file left alone is seen to speed up);
// where each has its own part of it (SetSharing), they do not. A running file's own time left is its end in
// that same schedule, so the batch never says less than the slowest running file. Nothing is guessed ("estimating") until some file has
// run 2 s or written 3 % of itself; a file's own pace is withheld by the same rule.
// The share done never goes back, not even when files join the batch.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "FileRow.h"

using TBatchClock = std::chrono::steady_clock;

// A file's own pace is told once it has run this long or written this share of itself.
inline constexpr int64_t PaceAfterMs = 2000;
inline constexpr double PaceAfterShare = 0.03;
// A running file's speed is measured over the latest half of its run, and never over
// less than this much of it: a few seconds' stall (the machine busy elsewhere, an encoder
// filling its look-ahead) does not make the whole file look stalled.
inline constexpr int64_t RecentPaceMs = 5000;

// What one progress report says about its file's pace. The percentage is known once the
// engine reports an output time; speed and time left once the file has run long enough.
struct TFilePace {
    bool Known = false;
    int Percent = 0;             // 0..100; never below an earlier report of the same run
    double Speed = 0;            // output time per wall time ("x real time"); 0 while estimating
    int64_t RemainingMs = -1;    // -1 while estimating
    bool Estimating() const { return RemainingMs < 0; }
};

// What a batch came to: its files by outcome; NotStarted are those a Stop (or a failure
// before the walk reached them) left waiting.
struct TBatchSummary {
    int Converted = 0;
    int Failed = 0;
    int Stopped = 0;
    int NotStarted = 0;
    // Every file of the batch was converted.
    bool AllConverted() const { return Failed == 0 && Stopped == 0 && NotStarted == 0; }
};

class TBatchProgress {
public:
    // A new batch at Now converting up to Slots files at once.
    void Begin(TBatchClock::time_point Now, int Slots = 1);
    void SetSlots(int Slots);
    int Slots() const { return FSlots; }
    // Whether the files running at once share the machine, each able to use every core
    // (one left alone goes faster), or each has a part of its own (its codec threads were
    // set for its slot, or it runs on another machine: alone it goes no faster). Shared
    // until told otherwise; what is told is a first guess: once a file's pace has been
    // seen both before and after the files beside it changed, the batch goes by what
    // it saw (a file with codec threads of its own may still go faster alone, its
    // reading and decoding no longer sharing the cores).
    void SetSharing(bool FilesShare);
    // Files of one machine whose codec threads were each set for a share of its cores: a
    // file left alone goes a little faster (its reading, decoding and picture work get
    // cores of their own), as a first guess.
    void SetCodecThreadsShared();

    // A file joins the batch (after those planned before it). A duration of 0 or less is
    // unknown and counts as the batch's known files do on average; so does a cost (the
    // relative work of a second of the file, ConversionCost) of 0 or less.
    void Plan(int Id, int64_t DurationMs, double Cost = 0);
    // The file's duration and cost, learnt after it was planned (a probe).
    void Expect(int Id, int64_t DurationMs, double Cost = 0);
    // A file leaves the batch before it started (unchecked, removed).
    void Drop(int Id);
    bool Planned(int Id) const;
    // The files planned that have not started, in plan order.
    std::vector<int> WaitingIds() const;

    void Started(int Id, TBatchClock::time_point Now);
    // A progress report: the output time reached, the total it is heading for (both in
    // ms, as the engine reports them), the size written so far and, when the file has
    // pictures, how many were handed to its encoder (-1: not known).
    TFilePace Report(int Id, int64_t OutputMs, int64_t TotalMs, int64_t Size, TBatchClock::time_point Now,
                     int64_t Pictures = -1);
    void Ended(int Id, TRowState Outcome, TBatchClock::time_point Now);
    // Stop was asked for at Now, or the batch is over: the clocks stop there.
    void StopClock(TBatchClock::time_point Now);
    bool ClockStopped() const { return FClockStopped; }

    // The number of files in the batch, and a file's place among them from 1 (0 when it
    // is not one of them): "Converting 2 of 5".
    int Count() const { return static_cast<int>(Files.size()); }
    int Ordinal(int Id) const;

    // The batch's share done, 0..1, and as a percentage; never less than shown before.
    double Fraction() const { return ShownFraction; }
    int Percent() const;
    int64_t ElapsedMs(TBatchClock::time_point Now) const;
    // The wall time the batch still needs; -1 while estimating and once the clock stopped.
    int64_t RemainingMs(TBatchClock::time_point Now) const;
    // The output time written per wall time by the files running now together ("x real
    // time"); 0 while not known.
    double Speed(TBatchClock::time_point Now) const;
    // The bytes written by the batch's files: the finished ones and the running ones.
    int64_t WrittenBytes() const;
    TBatchSummary Summary() const;

private:
    enum class TStage { Waiting, Running, Ended };
    struct TTailReport {
        int64_t WallMs, WrittenMs, GivenMs;
    };
    // How long before a file's end the report is that shows how much of the held
    // pictures' coding was done.
    static constexpr int64_t HeldTailMs = 4000;
    // The output time written against the pictures handed to the encoder, fitted by
    // least squares: an encoder holds pictures back (its look-ahead, reordering), so the
    // output time trails the work done by a few seconds of pictures, most of it given
    // back at the end. The pictures handed over, at the fitted time per picture, tell
    // how far ahead the work is.
    struct TPictureFit {
        double Count = 0, Pictures = 0, Output = 0, PicturesSquared = 0, PicturesByOutput = 0;
        double FirstGiven = -1, LastGiven = -1;
        void Add(double Given, double Written);
        // Output ms per picture; 0 until a few reports over some pictures show it.
        double MsPerPicture() const;
        // The pictures handed over move on (not a still, not a cover picture alone): the
        // pace waits for the fit.
        bool Moving() const { return LastGiven - FirstGiven >= 8; }
    };
    struct TFile {
        int Id = -1;
        int64_t DurationMs = 0;        // 0: not known
        double Cost = 0;               // the work of a second of it; 0: not known
        TStage Stage = TStage::Waiting;
        TRowState Outcome = TRowState::Idle;
        int64_t OutputMs = 0;          // output time written
        int64_t Size = 0;
        int Percent = 0;
        TBatchClock::time_point StartedAt{};
        TBatchClock::time_point ReportedAt{};
        int64_t WallMs = 0;            // wall time run up to the last report (or the end)
        // The output written, each part weighed by the files running at once while it
        // was: what the file would have written alone.
        double AloneOutput = 0;
        // (wall ms, output time reached) of the reports over the latest half of the run
        // (at least RecentPaceMs of it), and the one before; since the files beside it
        // last changed, so that the same files ran beside it all along.
        std::deque<std::pair<int64_t, double>> Recent;
        TPictureFit Fit;
        int64_t GivenMs = 0;           // where the pictures handed over put it, at the last report
        std::deque<TTailReport> Tail;  // its reports of the last HeldTailMs, once pictures tell
        int64_t LastWrittenMs = 0;     // the output time of the last report with pictures
        // The files running (itself included) when its pace began to be measured.
        int RunningBeside = 0;
        // Its pace before they changed, as measured (not as it would go alone), with how
        // many ran then (0: none yet), and whether its pace since has been learnt from.
        double EarlierRaw = 0;
        int EarlierRunning = 0;
        bool SharingSeen = false;
        bool PicturesTell = false;     // the position follows the pictures handed over
        bool SteppedBack = false;      // a report was behind an earlier one, and no line drawn since
        int64_t ToldLeftMs = -1;       // the own time left the last report gave
    };
    int RunningCount() const;
    // The files a running file shares the machine with, itself included (1 when they do not share).
    double Sharers() const;
    // What n files running at once each give up: n^sharing (1: every file goes at its
    // pace alone; n: they split the machine).
    double SharingOf(double Running) const;
    void LearnSharing(const TFile &File);
    // The file's pace since the files beside it last changed is measured over enough.
    static bool Settled(const TFile &File);
    // Output time per wall time the file would manage alone, over the latest half of its run.
    double AloneRate(const TFile &File) const;
    // The output time per wall time its recent reports show, beside the files running
    // with it; -1 while too few to draw a line through.
    static double RawRate(const TFile &File);
    // Its pace as it goes now, beside the files running with it: the recent line, or
    // before one can be drawn, the pace it had, as it would be beside these files.
    double BesideRate(const TFile &File) const;
    // Where a report puts the file: its output time, or where the pictures handed over put it.
    int64_t Position(TFile &File, int64_t OutputMs, int64_t TotalMs, int64_t Pictures) const;
    void LearnHeldDone(const TFile &File, int64_t EndMs);
    // Its speed as it runs now, beside the others.
    double RecentSpeed(const TFile &File) const;
    TFile *Find(int Id);
    const TFile *Find(int Id) const;
    // The mean of a figure over the files that know it (above 0); 0 when none does.
    template <typename TFigure>
    double MeanOfKnown(TFigure Figure) const;
    int64_t MeanDurationMs() const;
    double RawFraction() const;
    void Advance();
    // The work of a second of the file: its own cost, else the known files' mean, else 1.
    double CostOf(const TFile &File) const;
    // The work per wall time a slot of the batch does, as the files seen go.
    double SlotRate() const;
    bool PaceKnown(const TFile &File) const;
    // Lays the remaining work out on the slots from Now: when each file not ended will
    // end (wall ms from Now), by id; false when that cannot be told yet.
    bool Schedule(TBatchClock::time_point Now, std::vector<std::pair<int, double>> &Finishes) const;
    int64_t FileRemainingMs(int Id, TBatchClock::time_point Now) const;

    std::vector<TFile> Files;   // in the order they were planned
    TBatchClock::time_point BeganAt{};
    TBatchClock::time_point StoppedAt{};
    bool FClockStopped = false;
    int FSlots = 1;
    double FToldSharing = 1.0;
    double FSharing = 1.0;   // the exponent of SharingOf, as told and then as seen
    // The share of the pictures an encoder holds that is coded already: a quarter until
    // files that ended show it (about half with several codec threads, less with one).
    static constexpr double FirstHeldDone = 0.25;
    double FHeldDone = FirstHeldDone;
    double HeldDoneSeen = 0;
    int HeldDoneCount = 0;
    double ShownFraction = 0;
};
