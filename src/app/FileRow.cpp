/*
 * Implements the state changes of a single row, independent of the model and the view. The Mark
 * functions set State together with the column texts, so each state always shows a consistent
 * Progress text. A row that failed its probe keeps its "Error" text and its reason through every
 * reset. OutcomeText is the single table linking the three outcome states to their marks.
 */
#include "FileRow.h"

namespace {

struct TOutcomeMark {
    TRowState State;
    std::string_view Text;
};
// Only these three states have a mark. IsOutcome depends on every other state mapping to empty.
constexpr TOutcomeMark OutcomeMarks[] = {
    {TRowState::Done, row_text::Done},
    {TRowState::Fail, row_text::Fail},
    {TRowState::Abort, row_text::Abort},
};

void ClearRunningTexts(TFileRow &Row)
{
    Row.Speed.clear();
    Row.TimeLeft.clear();
}

} // namespace

std::string_view OutcomeText(TRowState Outcome)
{
    for (const TOutcomeMark &mark : OutcomeMarks)
        if (mark.State == Outcome)
            return mark.Text;
    // Empty for Idle, ProbeError, Loading and Running.
    return {};
}

bool IsOutcome(TRowState State)
{
    return !OutcomeText(State).empty();
}

bool HasNotice(const TFileRow &Row)
{
    return Row.State == TRowState::Done && !Row.Message.empty();
}

void ResetConversionMarks(TFileRow &Row)
{
    const bool probeFailed = Row.State == TRowState::ProbeError;
    MarkWaiting(Row);
    // A row that could not be probed keeps its probe's log; any other starts afresh.
    if (!probeFailed)
        Row.Log.clear();
}

void MarkWaiting(TFileRow &Row)
{
    Row.Frames.clear();
    ClearRunningTexts(Row);
    Row.OutputFile.clear();
    // For a ProbeError row, State and Message stay, so the reason the probe failed survives the
    // reset.
    if (Row.State == TRowState::ProbeError) {
        Row.Progress = row_text::ProbeError;
        return;
    }
    Row.State = TRowState::Idle;
    Row.Progress.clear();
    Row.Message.clear();
}

bool IsWaiting(const TFileRow &Row)
{
    return Row.State == TRowState::Idle || Row.State == TRowState::ProbeError || Row.State == TRowState::Abort;
}

bool IsFinished(const TFileRow &Row)
{
    return Row.State == TRowState::Done || Row.State == TRowState::Fail;
}

bool IsBusy(const TFileRow &Row)
{
    return Row.State == TRowState::Loading || Row.State == TRowState::Running;
}

void MarkLoading(TFileRow &Row)
{
    Row.State = TRowState::Loading;
    Row.Progress = row_text::Loading;
}

void MarkRunning(TFileRow &Row, const std::string &OutputFile)
{
    Row.State = TRowState::Running;
    // Progress starts at "0%", so a conversion with no progress reports yet still shows as
    // started.
    Row.Progress = "0%";
    Row.Frames.clear();
    ClearRunningTexts(Row);
    Row.Message.clear();
    Row.OutputFile = OutputFile;
}

void ShowRunning(TFileRow &Row, const std::string &Percent, const std::string &Frames, const std::string &Speed,
                 const std::string &TimeLeft)
{
    if (!Percent.empty())
        Row.Progress = Percent;
    Row.Frames = Frames;
    Row.Speed = Speed;
    Row.TimeLeft = TimeLeft;
}

void MarkEnded(TFileRow &Row, TRowState Outcome, const std::string &Message)
{
    Row.State = Outcome;
    // Frames is not cleared here, so the last frame count stays visible after the conversion ends.
    Row.Progress = OutcomeText(Outcome);
    Row.Message = Message;
    ClearRunningTexts(Row);
}

void AppendLog(TFileRow &Row, std::string Line)
{
    // Once the log is full, the oldest quarter is dropped in one step. For example, 2000 lines
    // become 1500, then 1501 after the push, so trimming happens only once every 500 lines.
    if (Row.Log.size() >= MaxRowLogLines)
        Row.Log.erase(Row.Log.begin(), Row.Log.begin() + static_cast<std::ptrdiff_t>(Row.Log.size() / 4));
    Row.Log.push_back(std::move(Line));
}
