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
    // What was seen of the last batch's machine and encoders may not hold for this one.
    FSharing = FToldSharing;
    FHeldDone = FirstHeldDone;
    HeldDoneSeen = 0;
    HeldDoneCount = 0;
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
    // A run starts from nothing: only what was planned of the file stays.
    TFile started;
    started.Id = file->Id;
    started.DurationMs = file->DurationMs;
    started.Cost = file->Cost;
    started.Stage = TStage::Running;
    started.Outcome = TRowState::Running;
    started.StartedAt = Now;
    started.ReportedAt = Now;
    *file = std::move(started);
    Advance();
}

void TBatchProgress::SetSharing(bool FilesShare)
{
    FToldSharing = FSharing = FilesShare ? 1.0 : 0.0;
}

void TBatchProgress::SetCodecThreadsShared()
{
    // 2^0.15: about 1.1x for a file left alone of two. On a quiet machine a file whose
    // codec threads were set for its share gains little alone (1.0x measured for H.264
    // and VP9 on two cores); on a machine busy with other programs it gains more, which
    // the batch sees once the files beside it change.
    FToldSharing = FSharing = 0.15;
}

double TBatchProgress::SharingOf(double Running) const
{
    return std::pow(std::max(Running, 1.0), FSharing);
}

double TBatchProgress::Sharers() const
{
    return SharingOf(RunningCount());
}

// A file's pace after the files beside it changed, against its pace before: how much
// faster fewer files go on this machine, n files each at 1 / n^sharing of the pace alone.
void TBatchProgress::LearnSharing(const TFile &File)
{
    if (File.EarlierRunning == File.RunningBeside || File.EarlierRunning < 1 || File.EarlierRaw <= 0)
        return;
    const double raw = RawRate(File);
    if (raw <= 0)
        return;
    const double seen = std::log(raw / File.EarlierRaw) /
                        std::log(static_cast<double>(File.EarlierRunning) / File.RunningBeside);
    FSharing = std::clamp(seen, 0.0, 1.0);
}

int TBatchProgress::RunningCount() const
{
    return static_cast<int>(
        std::count_if(Files.begin(), Files.end(), [](const TFile &File) { return File.Stage == TStage::Running; }));
}

// A file that ended shows how much of its held pictures' coding was done: from a report
// a few seconds before its end, at the pace it went, the work it had left then puts it
// somewhere between the output written and the pictures handed over.
void TBatchProgress::LearnHeldDone(const TFile &File, int64_t EndMs)
{
    if (File.Tail.empty() || File.DurationMs <= 0)
        return;
    const double rate = BesideRate(File);
    const TTailReport &then = File.Tail.front();
    if (rate <= 0 || then.GivenMs <= then.WrittenMs)
        return;
    // Only a file whose held pictures took a while to code, seen from well before its
    // end, tells: a small fast file codes its held pictures at once, whatever a large one
    // will take for its own.
    const double heldWallMs = static_cast<double>(then.GivenMs - then.WrittenMs) / rate;
    if (heldWallMs < 1000 || EndMs - then.WallMs < HeldTailMs / 2)
        return;
    const double position = static_cast<double>(File.DurationMs) - rate * static_cast<double>(EndMs - then.WallMs);
    const double done = (position - static_cast<double>(then.WrittenMs)) / static_cast<double>(then.GivenMs - then.WrittenMs);
    HeldDoneSeen += std::clamp(done, 0.0, 1.0);
    ++HeldDoneCount;
    FHeldDone = HeldDoneSeen / HeldDoneCount;
}

bool TBatchProgress::Settled(const TFile &File)
{
    return File.Recent.size() >= 3 && File.WallMs - File.Recent.front().first >= PaceAfterMs;
}

// The slope of a least-squares line through the recent reports: the output arrives in
// bursts (the muxer interleaves, the machine is busy now and then), which a line through
// all of them smooths where the first and last alone would swing. The file's start is
// not one of the points: opening it and filling the encoder are not its pace.
double TBatchProgress::RawRate(const TFile &File)
{
    // A line needs a few reports over a second or more.
    constexpr int64_t LineAfterMs = 1000;
    if (File.Recent.size() < 3 || File.WallMs - File.Recent.front().first < LineAfterMs)
        return -1;
    double count = 0, wall = 0, written = 0;
    for (const auto &[atMs, output] : File.Recent) {
        count += 1;
        wall += static_cast<double>(atMs);
        written += output;
    }
    const double meanWall = wall / count, meanWritten = written / count;
    double spread = 0, together = 0;
    for (const auto &[atMs, output] : File.Recent) {
        spread += (static_cast<double>(atMs) - meanWall) * (static_cast<double>(atMs) - meanWall);
        together += (static_cast<double>(atMs) - meanWall) * (output - meanWritten);
    }
    return spread > 0 ? std::max(together / spread, 0.0) : -1;
}

double TBatchProgress::AloneRate(const TFile &File) const
{
    // Until the files running beside it have stayed as they are for a while, the pace
    // seen before they changed.
    if (File.EarlierRaw > 0 && !Settled(File))
        return File.EarlierRaw * SharingOf(File.EarlierRunning);
    if (const double raw = RawRate(File); raw >= 0)
        return raw * SharingOf(File.RunningBeside);
    // Before a line can be drawn, the file's mean pace.
    return File.WallMs > 0 ? File.AloneOutput / static_cast<double>(File.WallMs) : 0.0;
}

double TBatchProgress::BesideRate(const TFile &File) const
{
    return AloneRate(File) / SharingOf(File.RunningBeside);
}

void TBatchProgress::TPictureFit::Add(double Given, double Written)
{
    if (FirstGiven < 0)
        FirstGiven = Given;
    LastGiven = Given;
    Count += 1;
    Pictures += Given;
    Output += Written;
    PicturesSquared += Given * Given;
    PicturesByOutput += Given * Written;
}

double TBatchProgress::TPictureFit::MsPerPicture() const
{
    constexpr double FitAfterReports = 3;
    if (Count < FitAfterReports)
        return 0.0;
    const double spread = Count * PicturesSquared - Pictures * Pictures;
    // Pictures that hardly moved (a still source, a cover picture) tell nothing.
    if (spread <= 0 || LastGiven - FirstGiven < 4)
        return 0.0;
    return std::max((Count * PicturesByOutput - Pictures * Output) / spread, 0.0);
}

int64_t TBatchProgress::Position(TFile &File, int64_t OutputMs, int64_t TotalMs, int64_t Pictures) const
{
    File.GivenMs = OutputMs;
    if (Pictures <= 0 || OutputMs <= 0)
        return OutputMs;
    // An output time that stepped back shows the earlier ones were a stream ahead of the
    // pictures: they would bend the fit.
    if (OutputMs < File.LastWrittenMs) {
        File.Fit = {};
        File.PicturesTell = false;   // the held pictures are to be added again, once fitted
    }
    File.LastWrittenMs = OutputMs;
    File.Fit.Add(static_cast<double>(Pictures), static_cast<double>(OutputMs));
    const double perPicture = File.Fit.MsPerPicture();
    if (perPicture <= 0)
        return OutputMs;
    const auto byPictures = static_cast<int64_t>(std::llround(perPicture * static_cast<double>(Pictures)));
    File.GivenMs = std::clamp(byPictures, OutputMs, std::max(TotalMs, OutputMs));
    // The held pictures are partly coded already (looked at ahead, begun on the
    // encoder's other threads) and still cost the rest of their coding at the end.
    return OutputMs + std::llround(FHeldDone * static_cast<double>(File.GivenMs - OutputMs));
}

double TBatchProgress::RecentSpeed(const TFile &File) const
{
    return AloneRate(File) / Sharers();
}

bool TBatchProgress::PaceKnown(const TFile &File) const
{
    if (File.OutputMs <= 0 || File.WallMs <= 0)
        return false;
    // The output time alone trails the work by the pictures the encoder holds.
    if (File.Fit.Moving() && File.Fit.MsPerPicture() <= 0)
        return false;
    if (File.SteppedBack && RawRate(File) < 0)
        return false;
    if (File.WallMs >= PaceAfterMs)
        return true;
    return File.DurationMs > 0 && static_cast<double>(File.OutputMs) >= PaceAfterShare * static_cast<double>(File.DurationMs);
}

TFilePace TBatchProgress::Report(int Id, int64_t OutputMs, int64_t TotalMs, int64_t Size, TBatchClock::time_point Now,
                                 int64_t Pictures)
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
    // The engine's reports may step back (its first may be a sound stream's time before
    // any picture was written): the percentage shown never does, but the pace follows
    // the reports, or one early figure would hold the file still for seconds.
    const int64_t position = Position(*file, std::min(OutputMs, TotalMs), TotalMs, Pictures);
    const int64_t reached = std::max<int64_t>(position, 0);
    const double gained = static_cast<double>(reached - file->OutputMs) * Sharers();
    if (position > OutputMs && !file->PicturesTell) {
        // The place jumps ahead by the pictures the encoder holds; they were held at the
        // earlier reports too, so those move with it and the pace does not see a burst.
        file->PicturesTell = true;
        const double held = static_cast<double>(position - OutputMs);
        for (auto &point : file->Recent)
            point.second += held;
    }
    if (const int running = RunningCount(); running != file->RunningBeside) {
        // Files started or ended beside it: how fast it goes now is measured afresh from
        // its last report, as a file left alone may go faster than it did beside others
        // by an amount only its reports show.
        if (file->RunningBeside > 0 && file->WallMs > 0) {
            file->EarlierRaw = BesideRate(*file);
            file->EarlierRunning = file->RunningBeside;
            file->SharingSeen = false;
            file->Recent.assign(1, {file->WallMs, static_cast<double>(file->OutputMs)});
        }
        file->RunningBeside = running;
    }
    file->AloneOutput += gained;
    if (gained < 0) {
        // The reports ahead of this one were ahead of the file: they do not count, and
        // its pace is not told again until a line can be drawn through the reports
        // since (its mean pace from the start would now be near nothing).
        file->SteppedBack = true;
        std::erase_if(file->Recent, [&](const auto &Point) { return Point.second > static_cast<double>(reached); });
    }
    file->OutputMs = reached;
    file->WallMs = MillisecondsBetween(file->StartedAt, Now);
    file->ReportedAt = Now;
    file->Percent = std::max(file->Percent, ProgressPercent(file->OutputMs, TotalMs));
    file->Recent.emplace_back(file->WallMs, static_cast<double>(file->OutputMs));
    if (file->PicturesTell) {
        file->Tail.push_back({file->WallMs, std::min(OutputMs, TotalMs), file->GivenMs});
        while (file->Tail.size() > 1 && file->Tail.front().WallMs < file->WallMs - HeldTailMs)
            file->Tail.pop_front();
    }
    const int64_t window = std::max(RecentPaceMs, file->WallMs / 2);
    while (file->Recent.size() > 2 && file->Recent[1].first <= file->WallMs - window)
        file->Recent.pop_front();
    if (file->SteppedBack && RawRate(*file) >= 0)
        file->SteppedBack = false;
    if (file->EarlierRaw > 0 && !file->SharingSeen && Settled(*file)) {
        LearnSharing(*file);
        file->SharingSeen = true;
    }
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
    if (file->Stage == TStage::Running && Outcome == TRowState::Done)
        LearnHeldDone(*file, MillisecondsBetween(file->StartedAt, Now));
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
    const double runningNow = Sharers();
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
        const double sharing = SharingOf(static_cast<double>(running.size()));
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
