/*
 * Answers a stream of JSON event lines with pace lines. RunPaceFilter splits the input at newlines
 * and hands each non-empty line to one TPaceFilter, writing its single reply at once. The filter
 * keeps one TBatchProgress accountant for the whole run: plan, start, progress, end and stop
 * events become its Plan, Started, Report, Ended and StopClock calls. Each call is made at a clock
 * taken from the event's at_ms or from the time the line is read.
 */
#include "BatchRunPace.h"
#include "QtText.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <set>
#include <string>
#include <string_view>

#include "BatchProgress.h"
#include "ExitStatus.h"
#include "JsonLine.h"

namespace {

// Pairs the status text an end event must carry with the outcome passed to Ended; the match is
// exact and case-sensitive.
struct TEndStatus {
    std::string_view Text;
    TRowState Outcome;
};
constexpr std::array<TEndStatus, 3> EndStatuses{{
    {"Done", TRowState::Done},
    {"Fail", TRowState::Fail},
    {"Abort", TRowState::Abort},
}};

// Flushed after each line, so a front end reading through a pipe gets every answer as soon as its
// event is taken.
void Write(std::FILE *Out, const std::string &Line)
{
    std::fwrite(Line.data(), 1, Line.size(), Out);
    std::fflush(Out);
}

std::string ErrorLine(const std::string &Message)
{
    return TJsonLine().Text("event", "error").Text("message", Message).Line();
}

class TPaceFilter {
public:
    // The slots are other machines' workers: a file left alone goes no faster.
    explicit TPaceFilter(int Slots) : Began(Now())
    {
        Progress.Begin(Began, Slots);
        Progress.SetSharing(false);
    }

    // The answer to one line.
    std::string Take(const std::string &Line)
    {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(Line), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return ErrorLine("not a JSON object");
        const QJsonObject event = document.object();
        const QString kind = event["event"].toString();
        // An absent index reads as -1, which fails every index test below, so only stop may come
        // without one.
        const int index = event["index"].toInt(-1);
        if (event.contains("at_ms")) {
            // The sender's clock, counted from its first time given, which stands for
            // the batch's start.
            const int64_t at = event["at_ms"].toInteger();
            if (!Based) {
                FirstAtMs = at;
                Based = true;
            }
            // Example: a first at_ms of 5000 and a later one of 8000 put that event 3000 ms after
            // Began; a time before the first gives a clock earlier than Began.
            Clock = Began + std::chrono::milliseconds(at - FirstAtMs);
        } else {
            Clock = Now();
        }
        TFilePace file;
        bool fileEvent = false;
        if (kind == "plan" && index >= 0) {
            Progress.Plan(index, event["total_ms"].toInteger(0), event["cost"].toDouble(0));
        } else if (kind == "start" && index >= 0) {
            // Every start and progress line plans its index with a zero total first, as the batch
            // run plans each file before it starts.
            Progress.Plan(index, 0);
            Started.insert(index);
            Progress.Started(index, Clock);
        } else if (kind == "progress" && index >= 0) {
            // quillon-cli's events have no start: a file's first report stands for it,
            // moved back by the wall time its speed says it has taken.
            Progress.Plan(index, 0);
            // Only an index's first progress line sets its start. Example: time_ms 30000 at speed
            // 2.0 means it started 15000 ms before this clock; a speed of 0 or none starts it at
            // the clock itself.
            if (Started.insert(index).second) {
                const double speed = event["speed"].toDouble(0);
                const auto ran = std::chrono::milliseconds(
                    speed > 0 ? static_cast<int64_t>(static_cast<double>(event["time_ms"].toInteger()) / speed) : 0);
                Progress.Started(index, Clock - ran);
            }
            file = Progress.Report(index, event["time_ms"].toInteger(), event["total_ms"].toInteger(),
                                   event["size"].toInteger(), Clock, event["frame"].toInteger(-1));
            fileEvent = true;
        } else if (kind == "end" && index >= 0) {
            // The status is matched against the three texts above; any other text, or none, is
            // answered with an error line.
            const std::string status = StdStringOf(event["status"].toString());
            const TEndStatus *found = nullptr;
            for (const TEndStatus &each : EndStatuses)
                if (each.Text == status)
                    found = &each;
            if (!found)
                return ErrorLine("an end without a status of Done, Fail or Abort");
            Progress.Ended(index, found->Outcome, Clock);
        } else if (kind == "stop") {
            Progress.StopClock(Clock);
        } else {
            return ErrorLine("unknown event or no index");
        }
        // The file part of the answer is written only for progress events, the only ones that
        // produce a file pace.
        return PaceLine(fileEvent ? &file : nullptr, index);
    }

private:
    static TBatchClock::time_point Now() { return TBatchClock::now(); }

    std::string PaceLine(const TFilePace *File, int Index) const
    {
        TJsonLine line;
        line.Text("event", "pace").Number("percent", Progress.Percent()).Number("elapsed_ms", Progress.ElapsedMs(Clock));
        const int64_t left = Progress.RemainingMs(Clock);
        // A negative time left means the accountant cannot tell yet and is written as null, as is
        // a speed that is not positive.
        if (left >= 0)
            line.Number("eta_ms", left);
        else
            line.Null("eta_ms");
        const double speed = Progress.Speed(Clock);
        if (speed > 0)
            line.Decimal("speed", speed, 2);
        else
            line.Null("speed");
        if (File) {
            line.Number("index", Index);
            if (File->Speed > 0)
                line.Decimal("file_speed", File->Speed, 2);
            else
                line.Null("file_speed");
            if (File->RemainingMs >= 0)
                line.Number("file_eta_ms", File->RemainingMs);
            else
                line.Null("file_eta_ms");
        }
        return line.Line();
    }

    const TBatchClock::time_point Began;
    TBatchProgress Progress;
    TBatchClock::time_point Clock{};
    bool Based = false;
    int64_t FirstAtMs = 0;
    std::set<int> Started;
};

} // namespace

int RunPaceFilter(int Slots, std::FILE *In, std::FILE *Out)
{
    TPaceFilter filter(Slots);
    std::string line;
    // Reads byte by byte, so any line length is taken; blank lines get no answer, and a last line
    // without a newline is still answered at end of input.
    for (int c = std::fgetc(In); c != EOF; c = std::fgetc(In)) {
        if (c != '\n') {
            line.push_back(static_cast<char>(c));
            continue;
        }
        if (!line.empty())
            Write(Out, filter.Take(line));
        line.clear();
    }
    if (!line.empty())
        Write(Out, filter.Take(line));
    return exit_status::AllDone;
}
