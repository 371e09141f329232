#include "ConversionBatch.h"

#include "ConversionCost.h"

#include <algorithm>
#include <exception>

#include "FileListModel.h"
#include "FileRowSettings.h"
#include "MediaConverter.h"
#include "OptionConversions.h"
#include "ProgressTexts.h"
#include "Simultaneous.h"
#include "TrimRange.h"

// One file at a time runs on a slot: a component with at most one task.
struct TConversionBatch::TSlot {
    TMediaConverter *Converter = nullptr;
    std::unique_ptr<TMediaConverter> Owned;   // null for the window's own component
    int Id = -1;                              // the id of the row converting here, -1 when free
    // Counts the files the slot has been given; a report carries the number of its file
    // and is dropped when the slot has moved on.
    std::atomic<uint64_t> FileNumber{0};
};

// A component's report, as a worker thread hands it over.
struct TConversionBatch::TReport {
    enum TKind { Progress, End, Log } Kind = Progress;
    TSlot *Slot = nullptr;
    uint64_t FileNumber = 0;
    int FrameNumber = 0, CurrentMs = 0, TotalMs = 0;
    int64_t Size = 0;
    TTaskResult Result;   // End
    std::string Text;     // Log
};

namespace {

int64_t DurationMs(const TFileRow &Row)
{
    return Row.DurationUs > 0 ? Row.DurationUs / 1000 : 0;
}

} // namespace

TConversionBatch::TConversionBatch(TMediaConverter &Primary, TFileListModel &Files, QObject *Parent)
    : QObject(Parent), Primary(Primary), Files(Files)
{
    connect(&Waker, &TThreadWaker::woken, this, [this] { DeliverReports(); });
    // Rows that come, go or are checked while the batch runs join or leave its plan.
    auto sync = [this] {
        if (FActive)
            SyncPlan();
    };
    connect(&Files, &TFileListModel::rowsEdited, this, sync);
    AddSlot(Primary);
}

TConversionBatch::~TConversionBatch()
{
    // No report may reach a batch that is going away: detach, then let the files end.
    Attached = false;
    for (const auto &slot : Slots) {
        slot->Converter->StopTasks();
        slot->Converter->ClearTaskList();
        DetachEvents(*slot);
    }
}

// ------------------------------------------------------------------ slots

TConversionBatch::TSlot &TConversionBatch::AddSlot(TMediaConverter &Converter)
{
    auto slot = std::make_unique<TSlot>();
    slot->Converter = &Converter;
    AttachEvents(*slot);
    Slots.push_back(std::move(slot));
    return *Slots.back();
}

void TConversionBatch::EnsureSlots(int Count)
{
    while (static_cast<int>(Slots.size()) < Count) {
        auto converter = std::make_unique<TMediaConverter>();
        converter->SetLogLevel(Primary.LogLevel());
        converter->SetProgressInterval(Primary.ProgressInterval());
        converter->SetThreadPriority(Primary.ThreadPriority());
        TSlot &slot = AddSlot(*converter);
        slot.Owned = std::move(converter);
    }
}

// The handlers run on the workers under the component's lock: they only post.
void TConversionBatch::AttachEvents(TSlot &Slot)
{
    TSlot *slot = &Slot;
    auto report = [this, slot](TReport::TKind Kind) {
        TReport made;
        made.Kind = Kind;
        made.Slot = slot;
        made.FileNumber = slot->FileNumber;
        return made;
    };
    Slot.Converter->OnProgress = [this, report](int, int FrameNumber, int, int CurrentMs, float, float, int64_t Size,
                                                int TotalMs) {
        TReport progress = report(TReport::Progress);
        progress.FrameNumber = FrameNumber;
        progress.CurrentMs = CurrentMs;
        progress.Size = Size;
        progress.TotalMs = TotalMs;
        Post(std::move(progress));
    };
    Slot.Converter->OnTerminate = [this, report](int Index, const TTaskResult &Result) {
        if (Index < 0)
            return;
        TReport end = report(TReport::End);
        end.Result = Result;
        Post(std::move(end));
    };
    Slot.Converter->OnLog = [this, report](int Index, TLogLevel, const std::string &Text) {
        if (Index < 0)
            return;
        TReport line = report(TReport::Log);
        line.Text = Text;
        Post(std::move(line));
    };
}

// Any thread. The owning thread is woken once for all that gather before it looks.
void TConversionBatch::Post(TReport Report)
{
    if (!Attached)
        return;
    bool first = false;
    {
        std::lock_guard lock(InboxGuard);
        first = Inbox.empty();
        Inbox.push_back(std::move(Report));
    }
    if (first)
        Waker.Wake();
}

void TConversionBatch::DeliverReports()
{
    std::vector<TReport> reports;
    {
        std::lock_guard lock(InboxGuard);
        reports.swap(Inbox);
    }
    for (const TReport &report : reports) {
        TSlot &slot = *report.Slot;
        if (report.FileNumber != slot.FileNumber)
            continue;
        switch (report.Kind) {
        case TReport::Progress:
            FileProgress(slot, report.FrameNumber, report.CurrentMs, report.Size, report.TotalMs);
            break;
        case TReport::End:
            FileEnded(slot, report.Result);
            break;
        case TReport::Log:
            FileLog(slot, report.Text);
            break;
        }
    }
}

void TConversionBatch::DetachEvents(TSlot &Slot)
{
    Slot.Converter->OnProgress = nullptr;
    Slot.Converter->OnTerminate = nullptr;
    Slot.Converter->OnLog = nullptr;
}

int TConversionBatch::BusySlots() const
{
    return static_cast<int>(
        std::count_if(Slots.begin(), Slots.end(), [](const std::unique_ptr<TSlot> &Slot) { return Slot->Id >= 0; }));
}

TConversionBatch::TSlot *TConversionBatch::FreeSlot()
{
    for (const auto &slot : Slots)
        if (slot->Id < 0)
            return slot.get();
    return nullptr;
}

bool TConversionBatch::Converting() const
{
    return BusySlots() > 0;
}

std::vector<int> TConversionBatch::RunningRows() const
{
    std::vector<int> rows;
    for (const auto &slot : Slots)
        if (const int row = slot->Id >= 0 ? Files.IndexOf(slot->Id) : -1; row >= 0)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    return rows;
}

int TConversionBatch::Ordinal(int Row) const
{
    return Row >= 0 && Row < Files.Count() ? FProgress.Ordinal(Files.Row(Row).Id) : 0;
}

// ------------------------------------------------------------------ the batch

void TConversionBatch::Start(TBatchRequest NewRequest)
{
    if (FActive)
        return;
    Request = std::move(NewRequest);
    Simultaneous = std::clamp(Request.Simultaneous, 1, MaxSimultaneous);
    // With nothing left to convert, Start converts the checked rows again.
    const bool anyWaiting = std::any_of(Files.Rows().begin(), Files.Rows().end(),
                                        [](const TFileRow &Row) { return Row.Checked && IsWaiting(Row); });
    if (!anyWaiting)
        for (int row = 0; row < Files.Count(); ++row)
            if (Files.Row(row).Checked)
                Files.MarkWaiting(row);
    FProgress.Begin(TBatchClock::now(), Simultaneous);
    // Each conversion's codec threads are set for its share of the cores when it starts:
    // one left alone goes only somewhat faster (how much, the batch learns as it goes).
    FProgress.SetCodecThreadsShared();
    Reserved.clear();
    Handled.clear();
    int planned = 0;
    for (int row = 0; row < Files.Count(); ++row) {
        const TFileRow &record = Files.Row(row);
        Reserved.insert(ComparablePath(std::string(options::TrimBlanks(record.FileName))));
        if (Eligible(record)) {
            FProgress.Plan(record.Id, DurationMs(record), ConversionCost(record));
            ++planned;
        }
    }
    // The cores are shared by the files that can run at once: fewer files than slots
    // leave each more of them.
    Request.Settings.CodecThreads = CodecThreadsPerConversion(std::clamp(planned, 1, Simultaneous));
    FStopRequested = false;
    FActive = true;
    EnsureSlots(Simultaneous);
    emit progressChanged();
    FillSlots();
}

bool TConversionBatch::Eligible(const TFileRow &Row) const
{
    return Row.Checked && IsWaiting(Row) && Handled.count(Row.Id) == 0;
}

void TConversionBatch::SyncPlan()
{
    std::set<int> eligible;
    for (const TFileRow &row : Files.Rows())
        if (Eligible(row)) {
            eligible.insert(row.Id);
            if (!FProgress.Planned(row.Id)) {
                FProgress.Plan(row.Id, DurationMs(row), ConversionCost(row));
                Reserved.insert(ComparablePath(std::string(options::TrimBlanks(row.FileName))));
            }
        }
    // Rows removed, unchecked or finished before their turn leave the batch.
    for (int id : FProgress.WaitingIds())
        if (eligible.count(id) == 0 && Handled.count(id) == 0)
            FProgress.Drop(id);
    emit progressChanged();
}

// The walk: the first row in list order that is checked and waits, and that this batch
// has not taken yet.
int TConversionBatch::NextRow()
{
    SyncPlan();
    for (int row = 0; row < Files.Count(); ++row)
        if (Eligible(Files.Row(row)))
            return row;
    return -1;
}

void TConversionBatch::FillSlots()
{
    while (FActive && !FStopRequested && BusySlots() < Simultaneous) {
        const int row = NextRow();
        if (row < 0)
            break;
        StartFile(*FreeSlot(), row);
    }
    if (FActive && BusySlots() == 0)
        Finish();
}

bool TConversionBatch::StartFile(TSlot &Slot, int Row)
{
    TMediaConverter &converter = *Slot.Converter;
    converter.StopTasks();
    converter.ClearTaskList();
    ++Slot.FileNumber;
    const TFileRow record = Files.Row(Row);
    Handled.insert(record.Id);
    FProgress.Plan(record.Id, DurationMs(record), ConversionCost(record));
    // The row's own settings, or the batch's for a row that has none.
    const TProfileChoices choices = record.Settings.Given() ? ChoicesFor(record.Settings) : Request.Choices;
    TQueueSettings settings = Request.Settings;
    if (!record.Settings.OutputFolder.empty())
        settings.OutputFolder = record.Settings.OutputFolder;
    if (record.Settings.Given()) {
        TVolumeSetting volume;
        volume.TrackBar1Change(record.Settings.VolumePosition);
        settings.OutputVolume = volume.OutputVolume;
    }
    TConversionTask task;
    try {
        PrepareTaskInput(record, choices.OutputExtension, settings, task);
        if (const std::string problem = TrimProblem(record.Settings.Trim, record.DurationUs > 0 ? record.DurationUs / 1000 : -1); !problem.empty()) {
            FailBeforeStart(record.Id, problem);
            return false;
        }
        ApplyTrim(record.Settings.Trim, task.Input);
        task.OutputFileName =
            ReserveOutputName(task.OutputFileName, OutputFileExtension(choices.OutputExtension), Reserved);
        if (task.ShowsLoading)
            Files.MarkLoading(Row);
        TTaskResult failure;
        const int taskIndex = converter.CreateTask(task.Input.FileName, &task.Input, &failure);
        if (taskIndex < 0) {
            FailBeforeStart(record.Id, failure.Message);
            return false;
        }
        PrepareTaskOutput(record, choices, settings, task.Output);
        ApplyTrim(record.Settings.Trim, task.Output);
        ApplyTrackChoices(record.Settings.Tracks, task.Output);
        Slot.Id = record.Id;   // the output's notices are this row's
        if (!converter.SetTaskOutput(taskIndex, task.OutputFileName, &task.Output, &failure)) {
            AbandonTask(Slot, record.Id, failure.Message);
            return false;
        }
        Files.MarkRunning(Files.IndexOf(record.Id), task.OutputFileName);
        FProgress.Started(record.Id, TBatchClock::now());
        emit fileStarted(Files.IndexOf(record.Id));
        emit progressChanged();
        converter.StartTasks(1);
        return true;
    } catch (const std::exception &error) {
        // The row's own settings could not be made into options (a bad stored value).
        AbandonTask(Slot, record.Id, error.what());
        return false;
    }
}

void TConversionBatch::AbandonTask(TSlot &Slot, int Id, const std::string &Message)
{
    // A task that was made but cannot be finished must not start; reports it may still
    // have posted belong to a file number no longer the slot's.
    Slot.Converter->StopTasks();
    Slot.Converter->ClearTaskList();
    ++Slot.FileNumber;
    Slot.Id = -1;
    FailBeforeStart(Id, Message);
}

void TConversionBatch::FailBeforeStart(int Id, const std::string &Message)
{
    const int row = Files.IndexOf(Id);
    Files.MarkEnded(row, TRowState::Fail, Message);
    Files.AppendLog(row, std::string(OutcomeText(TRowState::Fail)) + ": " + Message);
    FProgress.Ended(Id, TRowState::Fail, TBatchClock::now());
    emit fileEnded(row);
    emit progressChanged();
}

// ------------------------------------------------------------------ reports

void TConversionBatch::FileProgress(TSlot &Slot, int FrameNumber, int CurrentMs, int64_t Size, int TotalMs)
{
    if (Slot.Id < 0 || FStopRequested)
        return;
    const int row = Files.IndexOf(Slot.Id);
    const TFilePace pace = FProgress.Report(Slot.Id, CurrentMs, TotalMs, Size, TBatchClock::now(), FrameNumber);
    std::string timeLeft = ClockText(pace.RemainingMs);
    if (pace.Known && pace.Speed <= 0)
        timeLeft = EstimatingShown();
    Files.ShowRunning(row, pace.Known ? ProgressText(pace.Percent) : std::string(), FramesText(FrameNumber),
                      pace.Speed > 0 ? SpeedText(pace.Speed) : std::string(), timeLeft);
    emit progressChanged();
}

void TConversionBatch::FileEnded(TSlot &Slot, const TTaskResult &Result)
{
    const std::string &Message = Result.Message;
    const int id = Slot.Id;
    if (id < 0)
        return;
    Slot.Id = -1;
    const int row = Files.IndexOf(id);
    const TRowState outcome = TaskOutcome(Result);
    Files.MarkEnded(row, outcome, Message);
    if (!Message.empty())
        Files.AppendLog(row, std::string(OutcomeText(outcome)) + ": " + Message);
    FProgress.Ended(id, outcome, TBatchClock::now());
    emit fileEnded(row);
    emit progressChanged();
    // The next file starts now, on the slot this one left.
    FillSlots();
}

void TConversionBatch::FileLog(TSlot &Slot, const std::string &Line)
{
    if (Slot.Id >= 0)
        Files.AppendLog(Files.IndexOf(Slot.Id), Line);
}

// ------------------------------------------------------------------ pause and stop

void TConversionBatch::Pause()
{
    for (const auto &slot : Slots)
        if (slot->Id >= 0)
            slot->Converter->PauseTasks();
}

void TConversionBatch::Resume()
{
    for (const auto &slot : Slots)
        if (slot->Id >= 0)
            slot->Converter->ResumeTasks();
}

void TConversionBatch::Stop()
{
    if (!FActive)
        return;
    FStopRequested = true;
    FProgress.StopClock(TBatchClock::now());
    for (const auto &slot : Slots)
        if (slot->Id >= 0)
            slot->Converter->StopTasks();
    if (BusySlots() == 0)
        Finish();
}

void TConversionBatch::StopAndWait()
{
    if (!FActive)
        return;
    FStopRequested = true;
    for (const auto &slot : Slots) {
        slot->Converter->StopTasks();
        // Each task's end waits for its worker, which writes the output's trailer first.
        slot->Converter->ClearTaskList();
        ++slot->FileNumber;
        slot->Id = -1;
    }
    FActive = false;
}

void TConversionBatch::Finish()
{
    FActive = false;
    FProgress.StopClock(TBatchClock::now());
    // The engines of the ended files are let go of now, not at the next batch.
    for (const auto &slot : Slots)
        slot->Converter->ClearTaskList();
    emit progressChanged();
    emit finished(FProgress.Summary(), FStopRequested);
}
