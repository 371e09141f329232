#include "BatchProgress.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>

#include "ConversionQueue.h"

namespace {

int64_t MillisecondsBetween(TBatchClock::time_point From, TBatchClock::time_point To)
{
    return std::max<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(To - From).count(), 0);
}

// A real length, not the time limit the queue gives a source of unknown length.
bool DurationKnown(int64_t TotalMs)
{
    return TotalMs > 0 && TotalMs != UnknownDurationRecordingTime;
}

} // namespace

void TBatchProgress::Begin(TBatchClock::time_point Now, int Slots)
{
    Files.clear();
    BeganAt = Now;
    StoppedAt = Now;
    FClockStopped = false;
    ShownFraction = 0;
    SetSlots(Slots);
}

void TBatchProgress::SetSlots(int Slots)
{
    FSlots = std::max(Slots, 1);
}

void TBatchProgress::Plan(int Id, int64_t DurationMs, double Cost)
{
    if (Planned(Id))
        return;
    TFile file;
    file.Id = Id;
    file.DurationMs = DurationKnown(DurationMs) ? DurationMs : 0;
    file.Cost = Cost > 0 ? Cost : 0;
    Files.push_back(file);
    Advance();
}

void TBatchProgress::Expect(int Id, int64_t DurationMs, double Cost)
{
    TFile *file = Find(Id);
    if (!file)
        return;
    if (Cost > 0)
        file->Cost = Cost;
    if (DurationKnown(DurationMs)) {
        file->DurationMs = DurationMs;
        Advance();
    }
}

void TBatchProgress::Drop(int Id)
{
    std::erase_if(Files, [Id](const TFile &Each) { return Each.Id == Id && Each.Stage == TStage::Waiting; });
    Advance();
}

bool TBatchProgress::Planned(int Id) const
{
    return Find(Id) != nullptr;
}

std::vector<int> TBatchProgress::WaitingIds() const
{
    std::vector<int> ids;
    for (const TFile &file : Files)
        if (file.Stage == TStage::Waiting)
            ids.push_back(file.Id);
    return ids;
}

TBatchProgress::TFile *TBatchProgress::Find(int Id)
{
    auto found = std::find_if(Files.begin(), Files.end(), [Id](const TFile &Each) { return Each.Id == Id; });
    return found == Files.end() ? nullptr : &*found;
}

const TBatchProgress::TFile *TBatchProgress::Find(int Id) const
{
    return const_cast<TBatchProgress *>(this)->Find(Id);
}

void TBatchProgress::Started(int Id, TBatchClock::time_point Now)
{
    TFile *file = Find(Id);
    if (!file)
        return;
    file->Stage = TStage::Running;
    file->Outcome = TRowState::Running;
    file->StartedAt = Now;
    file->ReportedAt = Now;
    file->WallMs = 0;
    file->OutputMs = 0;
    file->Size = 0;
    file->Percent = 0;
    file->AloneOutput = 0;
    file->Recent.assign(1, {0, 0.0});
    file->ToldLeftMs = -1;
    Advance();
}

void TBatchProgress::SetSharing(bool FilesShare)
{
    FShared = FilesShare;
}

int TBatchProgress::Sharers() const
{
    return FShared ? std::max(RunningCount(), 1) : 1;
}

int TBatchProgress::RunningCount() const
{
    return static_cast<int>(
        std::count_if(Files.begin(), Files.end(), [](const TFile &File) { return File.Stage == TStage::Running; }));
}

double TBatchProgress::AloneRate(const TFile &File)
{
    if (File.Recent.empty() || File.WallMs <= File.Recent.front().first)
        return File.WallMs > 0 ? File.AloneOutput / static_cast<double>(File.WallMs) : 0.0;
    const auto &[wall, alone] = File.Recent.front();
    return (File.AloneOutput - alone) / static_cast<double>(File.WallMs - wall);
}

double TBatchProgress::RecentSpeed(const TFile &File) const
{
    return AloneRate(File) / Sharers();
}

bool TBatchProgress::PaceKnown(const TFile &File) const
{
    if (File.OutputMs <= 0 || File.WallMs <= 0)
        return false;
    if (File.WallMs >= PaceAfterMs)
        return true;
    return File.DurationMs > 0 && static_cast<double>(File.OutputMs) >= PaceAfterShare * static_cast<double>(File.DurationMs);
}

TFilePace TBatchProgress::Report(int Id, int64_t OutputMs, int64_t TotalMs, int64_t Size, TBatchClock::time_point Now)
{
    TFilePace pace;
    TFile *file = Find(Id);
    if (!file || file->Stage != TStage::Running)
        return pace;
    file->Size = std::max<int64_t>(Size, 0);
    if (!ProgressKnown(OutputMs, TotalMs))
        return pace;
    if (DurationKnown(TotalMs))
        file->DurationMs = TotalMs;
    // The engine's reports may step back a little (a stream catching up): the file's
    // place is the furthest it has reached.
    const int64_t reached = std::max(file->OutputMs, std::min(OutputMs, TotalMs));
    file->AloneOutput += static_cast<double>(reached - file->OutputMs) * Sharers();
    file->OutputMs = reached;
    file->WallMs = MillisecondsBetween(file->StartedAt, Now);
    file->ReportedAt = Now;
    file->Percent = std::max(file->Percent, ProgressPercent(file->OutputMs, TotalMs));
    file->Recent.emplace_back(file->WallMs, file->AloneOutput);
    while (file->Recent.size() > 2 && file->Recent[1].first <= file->WallMs - RecentPaceMs)
        file->Recent.pop_front();
    pace.Known = true;
    pace.Percent = file->Percent;
    Advance();
    if (PaceKnown(*file) && RecentSpeed(*file) > 0) {
        pace.Speed = RecentSpeed(*file);
        // As the batch's schedule has it, so that the batch never says less.
        if (file->DurationMs > 0)
            pace.RemainingMs = FileRemainingMs(Id, Now);
    }
    file->ToldLeftMs = pace.RemainingMs;
    return pace;
}

void TBatchProgress::Ended(int Id, TRowState Outcome, TBatchClock::time_point Now)
{
    TFile *file = Find(Id);
    if (!file || file->Stage == TStage::Ended)
        return;
    if (file->Stage == TStage::Running)
        file->WallMs = MillisecondsBetween(file->StartedAt, Now);
    if (Outcome == TRowState::Done && file->DurationMs > 0) {
        file->AloneOutput += static_cast<double>(std::max<int64_t>(file->DurationMs - file->OutputMs, 0)) * Sharers();
        file->OutputMs = file->DurationMs;
    }
    file->Stage = TStage::Ended;
    file->Outcome = Outcome;
    Advance();
}

void TBatchProgress::StopClock(TBatchClock::time_point Now)
{
    if (FClockStopped)
        return;
    FClockStopped = true;
    StoppedAt = Now;
}

int TBatchProgress::Ordinal(int Id) const
{
    for (std::size_t place = 0; place < Files.size(); ++place)
        if (Files[place].Id == Id)
            return static_cast<int>(place) + 1;
    return 0;
}

template <typename TFigure>
double TBatchProgress::MeanOfKnown(TFigure Figure) const
{
    double known = 0;
    int count = 0;
    for (const TFile &file : Files)
        if (const double value = static_cast<double>(Figure(file)); value > 0) {
            known += value;
            ++count;
        }
    return count > 0 ? known / count : 0.0;
}

int64_t TBatchProgress::MeanDurationMs() const
{
    return static_cast<int64_t>(MeanOfKnown([](const TFile &File) { return File.DurationMs; }));
}

double TBatchProgress::RawFraction() const
{
    const int64_t mean = MeanDurationMs();
    double total = 0, done = 0;
    for (const TFile &file : Files) {
        const int64_t duration = file.DurationMs > 0 ? file.DurationMs : mean;
        // Without any known duration every file weighs the same.
        const double weight = duration > 0 ? static_cast<double>(duration) : 1.0;
        total += weight;
        if (file.Stage == TStage::Ended)
            done += weight;
        else if (file.Stage == TStage::Running && duration > 0)
            done += weight * std::min(1.0, static_cast<double>(file.OutputMs) / static_cast<double>(duration));
    }
    return total > 0 ? done / total : 0.0;
}

void TBatchProgress::Advance()
{
    ShownFraction = std::max(ShownFraction, RawFraction());
}

int TBatchProgress::Percent() const
{
    return static_cast<int>(Fraction() * 100.0);
}

int64_t TBatchProgress::ElapsedMs(TBatchClock::time_point Now) const
{
    return MillisecondsBetween(BeganAt, FClockStopped ? std::min(Now, StoppedAt) : Now);
}

// The median of the files' rates: one file much slower or faster than the rest (a
// harder codec, a larger picture) does not set the pace of all the files still waiting.
double TBatchProgress::CostOf(const TFile &File) const
{
    if (File.Cost > 0)
        return File.Cost;
    const double mean = MeanOfKnown([](const TFile &Each) { return Each.Cost; });
    return mean > 0 ? mean : 1.0;
}

double TBatchProgress::SlotRate() const
{
    std::vector<double> rates;
    for (const TFile &file : Files) {
        if (file.Stage == TStage::Waiting || !PaceKnown(file))
            continue;
        const double rate = file.Stage == TStage::Running ? AloneRate(file)
                                                           : file.AloneOutput / static_cast<double>(file.WallMs);
        if (rate > 0)
            rates.push_back(rate * CostOf(file));
    }
    if (rates.empty())
        return 0.0;
    std::sort(rates.begin(), rates.end());
    const std::size_t middle = rates.size() / 2;
    return rates.size() % 2 != 0 ? rates[middle] : (rates[middle - 1] + rates[middle]) / 2;
}

bool TBatchProgress::Schedule(TBatchClock::time_point Now, std::vector<std::pair<int, double>> &Finishes) const
{
    Finishes.clear();
    const double slotRate = SlotRate();
    if (slotRate <= 0)
        return false;
    const int64_t mean = MeanDurationMs();
    // A file in the plan as the schedule sees it: the output time it still has to
    // write, and its rate: its speed were it the only file running.
    struct TLane {
        int Id;
        double Work;
        double Rate;
    };
    std::vector<TLane> running, waiting;
    const int runningNow = Sharers();
    for (const TFile &file : Files) {
        if (file.Stage == TStage::Ended)
            continue;
        const int64_t duration = file.DurationMs > 0 ? file.DurationMs : mean;
        if (duration <= 0)
            return false;
        double work = static_cast<double>(std::max<int64_t>(duration - file.OutputMs, 0));
        if (file.Stage == TStage::Waiting) {
            waiting.push_back({file.Id, work, slotRate / CostOf(file)});
            continue;
        }
        const double rate = PaceKnown(file) && AloneRate(file) > 0 ? AloneRate(file) : slotRate / CostOf(file);
        // Time goes on between reports.
        work = std::max(0.0, work - rate / runningNow * static_cast<double>(MillisecondsBetween(file.ReportedAt, Now)));
        running.push_back({file.Id, work, rate});
    }
    // The files share the machine: with fewer of them running (no file left to take a
    // freed slot), each goes faster, as a file left alone does.
    std::size_t next = 0;
    double clock = 0;
    while (!running.empty() || next < waiting.size()) {
        while (static_cast<int>(running.size()) < FSlots && next < waiting.size())
            running.push_back(waiting[next++]);
        const double sharing = FShared ? static_cast<double>(running.size()) : 1.0;
        double step = INFINITY;
        for (const TLane &lane : running)
            step = std::min(step, lane.Work * sharing / lane.Rate);
        clock += step;
        for (TLane &lane : running)
            lane.Work -= step * lane.Rate / sharing;
        std::erase_if(running, [&](const TLane &Lane) {
            if (Lane.Work > 1e-6)
                return false;
            Finishes.emplace_back(Lane.Id, clock);
            return true;
        });
    }
    return true;
}

int64_t TBatchProgress::RemainingMs(TBatchClock::time_point Now) const
{
    if (FClockStopped)
        return -1;
    std::vector<std::pair<int, double>> finishes;
    if (!Schedule(Now, finishes))
        return -1;
    double end = 0;
    for (const auto &[id, at] : finishes)
        end = std::max(end, at);
    // Never less than a running file was told it still needs (the schedule may have
    // changed a little since, with the other files' reports).
    for (const TFile &file : Files)
        if (file.Stage == TStage::Running && file.ToldLeftMs >= 0)
            end = std::max(end, static_cast<double>(file.ToldLeftMs - MillisecondsBetween(file.ReportedAt, Now)));
    return std::llround(end);
}

int64_t TBatchProgress::FileRemainingMs(int Id, TBatchClock::time_point Now) const
{
    std::vector<std::pair<int, double>> finishes;
    if (FClockStopped || !Schedule(Now, finishes))
        return -1;
    for (const auto &[id, at] : finishes)
        if (id == Id)
            return std::llround(at);
    return -1;
}

double TBatchProgress::Speed(TBatchClock::time_point Now) const
{
    double written = 0;
    for (const TFile &file : Files)
        written += static_cast<double>(file.OutputMs);
    const int64_t elapsed = ElapsedMs(Now);
    return written > 0 && elapsed > 0 && SlotRate() > 0 ? written / static_cast<double>(elapsed) : 0.0;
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
        if (file.Stage == TStage::Waiting) {
            ++summary.NotStarted;
            continue;
        }
        summary.Converted += file.Outcome == TRowState::Done;
        summary.Failed += file.Outcome == TRowState::Fail;
        summary.Stopped += file.Outcome == TRowState::Abort;
    }
    return summary;
}
