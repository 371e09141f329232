/*
 * Runs gst-discoverer-1.0 verbosely on a file and turns its printed text into a Discovery: the
 * duration, the container, and one DiscoveredStream per stream, filled from the indented field
 * lines that follow it. Discover reads the output once, line by line. A stream line opens a new
 * entry, and each later field line fills the most recent entry. Count and Find then search the
 * parsed Streams by kind.
 */
#include "Discoverer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

#include "ProgramRun.h"

namespace testing_support {

namespace {

// Reads "H:MM:SS.fraction" into seconds, so "0:01:30.5" gives 90.5; text without all three fields
// gives 0.
double SecondsOf(const std::string &Clock)
{
    int hours = 0, minutes = 0;
    double seconds = 0;
    if (std::sscanf(Clock.c_str(), "%d:%d:%lf", &hours, &minutes, &seconds) != 3)
        return 0;
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

// Callers pass only lines that begin with Label, so find always hits; atoi stops at the first
// non-digit, so "Width: 1920" gives 1920.
int IntAfter(const std::string &Line, const std::string &Label)
{
    return std::atoi(Line.c_str() + Line.find(Label) + Label.size());
}

// A stream line: indent, a word, " #", digits, ": ", then the caps or description
// ("  video #1: video/x-h264, ..."). Read by hand: the caps of a stream with many tags make
// lines of tens of kilobytes, on which a recursive regular expression runs out of stack.
struct StreamLine {
    std::string Kind, Text;
    size_t Indent = 0;
};

// Read is changed only when the whole prefix matches: "  video #1: video/x-h264" gives Indent 2,
// Kind "video" and Text "video/x-h264", while "  Duration: 0:00:05.0" fails for want of " #".
bool ReadStreamLine(const std::string &Line, StreamLine &Read)
{
    const size_t kindStart = Line.find_first_not_of(' ');
    if (kindStart == std::string::npos)
        return false;
    size_t at = kindStart;
    while (at < Line.size() && (std::isalnum(static_cast<unsigned char>(Line[at])) || Line[at] == '_'))
        ++at;
    if (at == kindStart || Line.compare(at, 2, " #") != 0)
        return false;
    const size_t kindEnd = at;
    at += 2;
    const size_t digitsStart = at;
    while (at < Line.size() && std::isdigit(static_cast<unsigned char>(Line[at])))
        ++at;
    if (at == digitsStart || Line.compare(at, 2, ": ") != 0)
        return false;
    Read.Indent = kindStart;
    Read.Kind = Line.substr(kindStart, kindEnd - kindStart);
    Read.Text = Line.substr(at + 2);
    return true;
}

} // namespace

// Counts exact kind matches; zero when there are none.
int Discovery::Count(const std::string &Kind) const
{
    int count = 0;
    for (const DiscoveredStream &stream : Streams)
        count += stream.Kind == Kind;
    return count;
}

// Returns the first match in output order, as a pointer into Streams that holds only while Streams
// is unchanged.
const DiscoveredStream *Discovery::Find(const std::string &Kind) const
{
    for (const DiscoveredStream &stream : Streams)
        if (stream.Kind == Kind)
            return &stream;
    return nullptr;
}

Discovery Discover(const std::string &Path)
{
    Discovery found;
    const ProgramRun run = RunProgram({"gst-discoverer-1.0", "-v", "-t", "30", Path});
    found.Output = run.Output;
    // When the program could not be started, its Output holds the reason, which becomes Error; Ok
    // stays false.
    if (!run.Started) {
        found.Error = run.Output;
        return found;
    }
    std::istringstream lines(found.Output);
    std::string line;
    // After the error header, the next non-empty line is kept as the error text.
    bool failed = false;
    // Indent of the last stream kept, used to tell a nested stream from a sibling.
    size_t lastStreamIndent = 0;
    while (std::getline(lines, line)) {
        StreamLine stream;
        if (line.find("An error was encountered") != std::string::npos) {
            failed = true;
        } else if (failed && found.Error.empty() && !line.empty()) {
            found.Error = line.substr(line.find_first_not_of(' '));
        } else if (line.rfind("  Duration: ", 0) == 0) {
            // 12 is the length of "  Duration: ".
            found.Duration = SecondsOf(line.substr(12));
        } else if (ReadStreamLine(line, stream)) {
            const size_t indent = stream.Indent;
            // The container line fills Container rather than Streams, and "unknown" lines are
            // dropped entirely.
            if (stream.Kind == "container") {
                found.Container = stream.Text;
            } else if (stream.Kind != "unknown") {
                // A stream shown inside another (an unparsed stream and the parsed one it
                // holds) counts once, as the inner one.
                if (!found.Streams.empty() && indent > lastStreamIndent)
                    found.Streams.pop_back();
                DiscoveredStream discovered;
                discovered.Kind = stream.Kind;
                discovered.Caps = stream.Text;
                found.Streams.push_back(discovered);
                // With an outer stream at indent 4 and its inner one at 6, the outer one is
                // replaced; two siblings at the same indent are both kept.
                lastStreamIndent = indent;
            }
        } else if (!found.Streams.empty()) {
            // Other lines describe the latest stream; lines before the first stream are ignored.
            DiscoveredStream &stream = found.Streams.back();
            // The min turns an empty or all-space line, where find gives npos, into an empty
            // field.
            const std::string field = line.substr(std::min(line.size(), line.find_first_not_of(' ')));
            if (field.rfind("Width: ", 0) == 0)
                stream.Width = IntAfter(field, "Width: ");
            else if (field.rfind("Height: ", 0) == 0)
                stream.Height = IntAfter(field, "Height: ");
            else if (field.rfind("Channels: ", 0) == 0)
                stream.Channels = IntAfter(field, "Channels: ");
            else if (field.rfind("Sample rate: ", 0) == 0)
                stream.SampleRate = IntAfter(field, "Sample rate: ");
            else if (field.rfind("Language: ", 0) == 0)
                stream.Language = field.substr(10);
            else if (field.rfind("title: ", 0) == 0 && stream.Title.empty())
                stream.Title = field.substr(7);
            else if (field.rfind("Frame rate: ", 0) == 0)
                std::sscanf(line.c_str() + line.find("rate: ") + 6, "%d/%d", &stream.RateNum, &stream.RateDen);
        }
    }
    // Ok needs no error section, exit status 0 and at least one stream.
    found.Ok = !failed && run.ExitStatus == 0 && !found.Streams.empty();
    if (!found.Ok && found.Error.empty())
        found.Error = "no playable stream";
    return found;
}

} // namespace testing_support
