/*
 * Turns the batch's progress and end events into output in one of three styles, chosen by
 * MakeReporter. TCountingReporter holds the file count and the stream, and counts outcomes per
 * status for the closing summary. The plain and terminal reporters build on it; the JSON reporter
 * writes one object per event and no summary. Every write is flushed at once, so a reader of a
 * pipe sees each event as it happens. The terminal reporter keeps each running file's latest
 * status, keyed by index, and redraws one line after every event, clearing it before a finished
 * file's line.
 */
#include "Reporters.h"
#include "QtText.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>
#include <map>

#include "CliText.h"
#include "ConversionQueue.h"
#include "JsonLine.h"
#include "ProgressTexts.h"

namespace {

struct TStatusName {
    TFileStatus Status;
    std::string_view Text;
};
// Listed in enum order, because StatusText and the Ended counts both index by the status's value.
constexpr std::array<TStatusName, 3> StatusNames{{
    {TFileStatus::Done, queue_text::Done},
    {TFileStatus::Fail, queue_text::Fail},
    {TFileStatus::Abort, queue_text::Abort},
}};

// A carriage return back to the start of the line, then the escape that erases to the end of the
// line.
constexpr std::string_view ClearLine = "\r\033[K";
constexpr int DefaultTerminalWidth = 80;

std::string BaseName(const std::string &Path)
{
    const size_t slash = Path.rfind('/');
    return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

// Shows the zero-based index as one-based: index 0 of 3 gives "[1/3]".
std::string Counter(int Index, int Count)
{
    return "[" + std::to_string(Index + 1) + "/" + std::to_string(Count) + "]";
}

// Decimal kilobytes rounded to nearest: 1499 bytes gives "1 kB", 1500 gives "2 kB".
std::string Kilobytes(int64_t Bytes)
{
    return std::to_string((Bytes + 500) / 1000) + " kB";
}

std::string PercentText(const TProgressValues &Values)
{
    // When ProgressKnown rejects the time and total, the percentage shows as "--%".
    if (!ProgressKnown(Values.TimeMs, Values.TotalMs))
        return "--%";
    return ProgressText(ProgressPercent(Values.TimeMs, Values.TotalMs));
}

// "42% frame 120 350 kB"; no frame count for audio-only output.
std::string ProgressSummary(const TProgressValues &Values)
{
    std::string text = PercentText(Values);
    // Frame is -1 without video, so audio-only output leaves out the frame count.
    if (Values.Frame >= 0)
        text += " frame " + std::to_string(Values.Frame);
    return text + " " + Kilobytes(Values.Size);
}

// " 2.5x 0:42 left"; " estimating..." before the figures are told; what is not known
// is left out.
std::string PaceSummary(const TPace &Pace, bool Estimating)
{
    std::string text;
    if (Pace.SpeedKnown())
        text += " " + SpeedText(Pace.Speed);
    if (Pace.RemainingKnown())
        text += " " + RemainingTimeText(Pace.RemainingMs) + " left";
    else if (Estimating)
        text += " " + std::string(EstimatingText);
    return text;
}

std::string EndLine(int Index, int Count, const std::string &File, const TFileOutcome &Outcome)
{
    // Example: "[2/3] Done clip.mp4 -> clip.mkv"; the arrow part appears only when an output file
    // remains, and the message part only when there is one.
    std::string line = Counter(Index, Count) + " " + std::string(StatusText(Outcome.Status)) + " " + File;
    if (!Outcome.Output.empty())
        line += " -> " + Outcome.Output;
    if (!Outcome.Message.empty())
        line += ": " + Outcome.Message;
    return line + "\n";
}

std::string StopNotice(int Signal)
{
    const QString cause = Signal == SIGTERM ? QStringLiteral("SIGTERM") : CliText::tr("interrupted");
    return "quillon-cli: " +
           StdStringOf(CliText::tr("%1: stopping; running conversions close their files (Ctrl-C again quits at once)")
               .arg(cause)) +
           "\n";
}

class TCountingReporter : public TReporter {
public:
    TCountingReporter(int FileCount, std::FILE *Out) : Count(FileCount), Out(Out) {}
    void Finish() override
    {
        // The total count, then each status's count and name in StatusNames order with commas
        // between them; statuses with a zero count are listed too.
        std::string summary = std::to_string(Count) + (Count == 1 ? " file:" : " files:");
        for (const TStatusName &name : StatusNames)
            summary += " " + std::to_string(Ended[static_cast<size_t>(name.Status)]) + " " + std::string(name.Text) +
                       (&name == &StatusNames.back() ? "" : ",");
        Write(summary + "\n");
    }

protected:
    void Write(std::string_view Text)
    {
        std::fwrite(Text.data(), 1, Text.size(), Out);
        std::fflush(Out);
    }
    void Counted(const TFileOutcome &Outcome) { ++Ended[static_cast<size_t>(Outcome.Status)]; }

    const int Count;
    std::FILE *const Out;

private:
    std::array<int, 3> Ended{};
};

class TPlainReporter : public TCountingReporter {
public:
    using TCountingReporter::TCountingReporter;

    void Progress(int Index, const std::string &File, const TProgressValues &Values,
                  const TPaceReport &Pace) override
    {
        // A line per percent at most, so that a long file does not flood a log.
        const std::string percent = PercentText(Values);
        // Keyed by index, so files running side by side each keep their own last percentage; End
        // drops the entry.
        std::string &last = LastPercent[Index];
        // With the same percentage as last time nothing is written, even when the frame or size
        // has changed.
        if (percent == last)
            return;
        last = percent;
        Write(Counter(Index, Count) + " " + File + " " + ProgressSummary(Values) + PaceSummary(Pace.File, Pace.FileEstimating) + "\n");
    }
    void End(int Index, const std::string &File, const TFileOutcome &Outcome) override
    {
        LastPercent.erase(Index);
        Counted(Outcome);
        Write(EndLine(Index, Count, File, Outcome));
    }
    void Stopping(int Signal) override { std::fputs(StopNotice(Signal).c_str(), stderr); }

private:
    std::map<int, std::string> LastPercent;
};

class TTerminalReporter : public TCountingReporter {
public:
    using TCountingReporter::TCountingReporter;

    void Progress(int Index, const std::string &File, const TProgressValues &Values,
                  const TPaceReport &Pace) override
    {
        // Only the base name is used here, to save width; the end line still shows the full path.
        Running[Index] =
            Counter(Index, Count) + " " + BaseName(File) + " " + ProgressSummary(Values) + PaceSummary(Pace.File, Pace.FileEstimating);
        // The batch part is set only when there are several files; with one file it stays empty
        // and Redraw shows the file alone.
        if (Count > 1)
            Batch = "[all " + ProgressText(Pace.BatchPercent) + PaceSummary(Pace.Batch, Pace.BatchEstimating) + "]";
        Redraw();
    }
    void End(int Index, const std::string &File, const TFileOutcome &Outcome) override
    {
        Running.erase(Index);
        Counted(Outcome);
        // The status line is cleared first so that the end line takes its place, and Redraw then
        // writes the status line again below it.
        Write(std::string(ClearLine) + EndLine(Index, Count, File, Outcome));
        Redraw();
    }
    void Stopping(int Signal) override
    {
        // Clears the status line so that the notice on stderr does not land in the middle of it on
        // a shared terminal.
        Write(ClearLine);
        std::fputs(StopNotice(Signal).c_str(), stderr);
        Redraw();
    }
    void Finish() override
    {
        // The summary starts on a cleared line, so no status line is left behind.
        Write(ClearLine);
        TCountingReporter::Finish();
    }

private:
    // The batch and the running files on one line, cut to the terminal's width so that it
    // never wraps (a wrapped line could not be redrawn in place). The batch comes first:
    // on a narrow terminal the cut takes the files' details.
    void Redraw()
    {
        std::string files;
        for (const auto &[index, status] : Running)
            files += (files.empty() ? "" : "  |  ") + status;
        // The batch part is shown only alongside at least one running file; with none running, the
        // line is empty.
        const std::string line = Batch.empty() || files.empty() ? files : Batch + " " + files;
        // One column is kept free, so an 80-column terminal gets at most 79 bytes.
        Write(std::string(ClearLine) + Fitted(line, Width() - 1));
    }
    static int Width()
    {
        winsize size{};
        // Asks the terminal behind standard output for its width; when that fails or reports 0
        // columns, 80 is assumed.
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
            return size.ws_col;
        return DefaultTerminalWidth;
    }
    // Cut at Columns bytes, never inside a UTF-8 sequence.
    static std::string Fitted(std::string Line, int Columns)
    {
        if (Columns < 1 || Line.size() <= static_cast<size_t>(Columns))
            return Line;
        size_t cut = static_cast<size_t>(Columns);
        // Backs up over continuation bytes (10xxxxxx) so that the cut lands on the start of a
        // sequence, which is dropped together with what follows. The count is in bytes, not
        // display columns.
        while (cut > 0 && (static_cast<unsigned char>(Line[cut]) & 0xC0) == 0x80)
            --cut;
        Line.resize(cut);
        return Line;
    }

    std::map<int, std::string> Running;
    std::string Batch;   // "[all 40% 3.1x 1:20 left]" for a batch of several files
};

class TJsonReporter : public TReporter {
public:
    explicit TJsonReporter(std::FILE *Out) : Out(Out) {}

    void Progress(int Index, const std::string &File, const TProgressValues &Values,
                  const TPaceReport &Pace) override
    {
        TJsonLine line;
        line.Text("event", "progress")
            .Number("index", Index)
            .Text("file", File)
            .Number("frame", Values.Frame)
            .Number("fps", Values.Fps)
            .Number("time_ms", Values.TimeMs)
            .Number("size", Values.Size)
            .Number("total_ms", Values.TotalMs);
        // null while not known yet.
        if (Pace.File.SpeedKnown())
            line.Decimal("speed", Pace.File.Speed, 2);
        else
            line.Null("speed");
        // Like speed, eta_ms is null until the file's remaining time is known.
        if (Pace.File.RemainingKnown())
            line.Number("eta_ms", Pace.File.RemainingMs);
        else
            line.Null("eta_ms");
        // The whole batch, as the terminal line's "[all ...]" tells it.
        line.Number("batch_percent", Pace.BatchPercent);
        // batch_eta_ms stays null while the batch is still estimating, even when a remaining time
        // is already known.
        if (!Pace.BatchEstimating && Pace.Batch.RemainingKnown())
            line.Number("batch_eta_ms", Pace.Batch.RemainingMs);
        else
            line.Null("batch_eta_ms");
        Write(line.Line());
    }
    void End(int Index, const std::string &File, const TFileOutcome &Outcome) override
    {
        Write(TJsonLine()
                  .Text("event", "end")
                  .Number("index", Index)
                  .Text("file", File)
                  .Text("output", Outcome.Output)
                  .Text("status", StatusText(Outcome.Status))
                  .Text("message", Outcome.Message)
                  .Boolean("input_ended_early", Outcome.InputEndedEarly)
                  .Line());
    }
    // Standard output carries the events only.
    void Stopping(int Signal) override { std::fputs(StopNotice(Signal).c_str(), stderr); }
    // JSON output ends with the last end event, with no summary line.
    void Finish() override {}

private:
    void Write(const std::string &Line)
    {
        std::fwrite(Line.data(), 1, Line.size(), Out);
        std::fflush(Out);
    }
    std::FILE *const Out;
};

} // namespace

std::string_view StatusText(TFileStatus Status)
{
    // Indexes StatusNames by the status's value, which relies on the table following the enum
    // order.
    return StatusNames[static_cast<size_t>(Status)].Text;
}

std::unique_ptr<TReporter> MakeReporter(TOutputStyle Style, int FileCount, std::FILE *Out)
{
    if (Style == TOutputStyle::Json)
        return std::make_unique<TJsonReporter>(Out);
    // For any style other than JSON, the choice depends only on whether Out is a terminal: a live
    // status line if it is, plain lines when it is redirected.
    if (isatty(fileno(Out)))
        return std::make_unique<TTerminalReporter>(FileCount, Out);
    return std::make_unique<TPlainReporter>(FileCount, Out);
}
