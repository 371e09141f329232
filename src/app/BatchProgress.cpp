#include "BatchProgress.h"

#include <algorithm>

#include "ConversionPace.h"
#include "ConversionQueue.h"

namespace {

// A remaining time is guessed only once this much of the batch is done and has taken
// this long: earlier guesses swing too much to help.
constexpr double MinFractionForGuess = 0.01;
constexpr int64_t MinElapsedForGuessMs = 1000;

int64_t MillisecondsBetween(TBatchClock::time_point From, TBatchClock::time_point To)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(To - From).count();
}

} // namespace

void TBatchProgress::Begin(TBatchClock::time_point Now)
{
    Files.clear();
    BeganAt = Now;
}

void TBatchProgress::Plan(int Row, int64_t DurationMs)
{
    if (Planned(Row))
        return;
    TFile file;
    file.Row = Row;
    file.DurationMs = DurationMs;
    auto place = std::lower_bound(Files.begin(), Files.end(), Row,
                                  [](const TFile &Each, int Wanted) { return Each.Row < Wanted; });
    Files.insert(place, file);
}

void TBatchProgress::Drop(int Row)
{
    std::erase_if(Files, [Row](const TFile &Each) { return Each.Row == Row; });
}

bool TBatchProgress::Planned(int Row) const
{
    return Find(Row) != nullptr;
}

TBatchProgress::TFile *TBatchProgress::Find(int Row)
{
    auto found = std::find_if(Files.begin(), Files.end(), [Row](const TFile &Each) { return Each.Row == Row; });
    return found == Files.end() ? nullptr : &*found;
}

const TBatchProgress::TFile *TBatchProgress::Find(int Row) const
{
    return const_cast<TBatchProgress *>(this)->Find(Row);
}

void TBatchProgress::Started(int Row, TBatchClock::time_point Now)
{
    if (TFile *file = Find(Row)) {
        file->State = TRowState::Running;
        file->StartedAt = Now;
        file->Done = 0;
        file->Size = 0;
    }
}

TFilePace TBatchProgress::Report(int Row, int64_t OutputMs, int64_t TotalMs, int64_t Size,
                                 TBatchClock::time_point Now)
{
    TFilePace pace;
    TFile *file = Find(Row);
    if (!file)
        return pace;
    file->Size = std::max<int64_t>(Size, 0);
    if (!ProgressKnown(OutputMs, TotalMs))
        return pace;
    pace.Known = true;
    pace.Percent = ProgressPercent(OutputMs, TotalMs);
    file->Done = std::min(1.0, static_cast<double>(OutputMs) / static_cast<double>(TotalMs));
    const TPace filePace = FilePace(OutputMs, TotalMs, MillisecondsBetween(file->StartedAt, Now));
    if (filePace.SpeedKnown()) {
        pace.Speed = filePace.Speed;
        pace.RemainingMs = filePace.RemainingMs;
    }
    return pace;
}

void TBatchProgress::Ended(int Row, TRowState Outcome)
{
    if (TFile *file = Find(Row)) {
        file->State = Outcome;
        file->Done = 1;
    }
}

int TBatchProgress::Ordinal(int Row) const
{
    for (std::size_t place = 0; place < Files.size(); ++place)
        if (Files[place].Row == Row)
            return static_cast<int>(place) + 1;
    return 0;
}

double TBatchProgress::Weight(const TFile &File, double Unknown) const
{
    return File.DurationMs > 0 ? static_cast<double>(File.DurationMs) : Unknown;
}

double TBatchProgress::Fraction() const
{
    double known = 0;
    int knownCount = 0;
    for (const TFile &file : Files)
        if (file.DurationMs > 0) {
            known += static_cast<double>(file.DurationMs);
            ++knownCount;
        }
    const double unknown = knownCount > 0 ? known / knownCount : 1.0;
    double total = 0, done = 0;
    for (const TFile &file : Files) {
        total += Weight(file, unknown);
        done += Weight(file, unknown) * file.Done;
    }
    return total > 0 ? done / total : 0.0;
}

int TBatchProgress::Percent() const
{
    return static_cast<int>(Fraction() * 100.0);
}

int64_t TBatchProgress::ElapsedMs(TBatchClock::time_point Now) const
{
    return std::max<int64_t>(MillisecondsBetween(BeganAt, Now), 0);
}

int64_t TBatchProgress::RemainingMs(TBatchClock::time_point Now) const
{
    const double fraction = Fraction();
    const int64_t elapsed = ElapsedMs(Now);
    if (fraction < MinFractionForGuess || elapsed < MinElapsedForGuessMs)
        return -1;
    return static_cast<int64_t>(static_cast<double>(elapsed) * (1.0 - fraction) / fraction);
}

int64_t TBatchProgress::WrittenBytes() const
{
    int64_t written = 0;
    for (const TFile &file : Files)
        written += file.Size;
    return written;
}

TBatchSummary TBatchProgress::Summary() const
{
    TBatchSummary summary;
    for (const TFile &file : Files) {
        summary.Converted += file.State == TRowState::Done;
        summary.Failed += file.State == TRowState::Fail;
        summary.Stopped += file.State == TRowState::Abort;
    }
    return summary;
}
