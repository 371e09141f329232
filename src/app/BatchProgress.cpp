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

void TBatchProgress::Plan(int Id, int64_t DurationMs)
{
    if (Planned(Id))
        return;
    TFile file;
    file.Id = Id;
    file.DurationMs = DurationKnown(DurationMs) ? DurationMs : 0;
    Files.push_back(file);
    Advance();
}

void TBatchProgress::Expect(int Id, int64_t DurationMs)
{
    if (TFile *file = Find(Id); file && DurationKnown(DurationMs)) {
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
    Advance();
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
    file->OutputMs = std::max(file->OutputMs, std::min(OutputMs, TotalMs));
    file->WallMs = MillisecondsBetween(file->StartedAt, Now);
    file->ReportedAt = Now;
    file->Percent = std::max(file->Percent, ProgressPercent(file->OutputMs, TotalMs));
    pace.Known = true;
    pace.Percent = file->Percent;
    if (PaceKnown(*file)) {
        pace.Speed = static_cast<double>(file->OutputMs) / static_cast<double>(file->WallMs);
        if (file->DurationMs > 0)
            pace.RemainingMs = std::llround(
                static_cast<double>(std::max<int64_t>(file->DurationMs - file->OutputMs, 0)) / pace.Speed);
    }
    Advance();
    return pace;
}

void TBatchProgress::Ended(int Id, TRowState Outcome, TBatchClock::time_point Now)
{
    TFile *file = Find(Id);
    if (!file || file->Stage == TStage::Ended)
        return;
    if (file->Stage == TStage::Running)
        file->WallMs = MillisecondsBetween(file->StartedAt, Now);
    if (Outcome == TRowState::Done && file->DurationMs > 0)
        file->OutputMs = file->DurationMs;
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

int64_t TBatchProgress::MeanDurationMs() const
{
    int64_t known = 0;
    int count = 0;
    for (const TFile &file : Files)
        if (file.DurationMs > 0) {
            known += file.DurationMs;
            ++count;
        }
    return count > 0 ? known / count : 0;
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

double TBatchProgress::SlotSpeed() const
{
    double output = 0, wall = 0;
    for (const TFile &file : Files)
        if (file.Stage != TStage::Waiting && PaceKnown(file)) {
            output += static_cast<double>(file.OutputMs);
            wall += static_cast<double>(file.WallMs);
        }
    return wall > 0 ? output / wall : 0.0;
}

double TBatchProgress::FileLeftMs(const TFile &File, double SlotSpeed, TBatchClock::time_point Now) const
{
    const int64_t mean = MeanDurationMs();
    const int64_t duration = File.DurationMs > 0 ? File.DurationMs : mean;
    if (duration <= 0)
        return -1;
    const double work = static_cast<double>(std::max<int64_t>(duration - File.OutputMs, 0));
    if (File.Stage == TStage::Running && PaceKnown(File)) {
        const double speed = static_cast<double>(File.OutputMs) / static_cast<double>(File.WallMs);
        // Time goes on between reports.
        return std::max(0.0, work / speed - static_cast<double>(MillisecondsBetween(File.ReportedAt, Now)));
    }
    return SlotSpeed > 0 ? work / SlotSpeed : -1.0;
}

int64_t TBatchProgress::RemainingMs(TBatchClock::time_point Now) const
{
    if (FClockStopped)
        return -1;
    const double slotSpeed = SlotSpeed();
    if (slotSpeed <= 0)
        return -1;
    // The time from Now at which each slot is free, earliest first.
    std::priority_queue<double, std::vector<double>, std::greater<double>> freeAt;
    int running = 0;
    for (const TFile &file : Files)
        if (file.Stage == TStage::Running) {
            const double left = FileLeftMs(file, slotSpeed, Now);
            if (left < 0)
                return -1;
            freeAt.push(left);
            ++running;
        }
    for (int slot = running; slot < FSlots; ++slot)
        freeAt.push(0.0);
    double end = 0;
    for (const TFile &file : Files) {
        if (file.Stage != TStage::Waiting)
            continue;
        const double work = FileLeftMs(file, slotSpeed, Now);
        if (work < 0)
            return -1;
        const double finish = freeAt.top() + work;
        freeAt.pop();
        freeAt.push(finish);
    }
    while (!freeAt.empty()) {
        end = std::max(end, freeAt.top());
        freeAt.pop();
    }
    return std::llround(end);
}

double TBatchProgress::Speed(TBatchClock::time_point Now) const
{
    double written = 0;
    for (const TFile &file : Files)
        written += static_cast<double>(file.OutputMs);
    const int64_t elapsed = ElapsedMs(Now);
    return written > 0 && elapsed > 0 && SlotSpeed() > 0 ? written / static_cast<double>(elapsed) : 0.0;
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
