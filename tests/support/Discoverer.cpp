#include "Discoverer.h"

#include <algorithm>
#include <cstdio>
#include <regex>
#include <sstream>

#include "ProgramRun.h"

namespace testing_support {

namespace {

double SecondsOf(const std::string &Clock)
{
    int hours = 0, minutes = 0;
    double seconds = 0;
    if (std::sscanf(Clock.c_str(), "%d:%d:%lf", &hours, &minutes, &seconds) != 3)
        return 0;
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

int IntAfter(const std::string &Line, const std::string &Label)
{
    return std::atoi(Line.c_str() + Line.find(Label) + Label.size());
}

} // namespace

int Discovery::Count(const std::string &Kind) const
{
    int count = 0;
    for (const DiscoveredStream &stream : Streams)
        count += stream.Kind == Kind;
    return count;
}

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
    if (!run.Started) {
        found.Error = "gst-discoverer-1.0 could not be started";
        return found;
    }
    static const std::regex streamLine(R"(^\s*(\w+) #(\d+): (.*)$)");
    std::istringstream lines(found.Output);
    std::string line;
    bool failed = false;
    size_t lastStreamIndent = 0;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (line.find("An error was encountered") != std::string::npos) {
            failed = true;
        } else if (failed && found.Error.empty() && !line.empty()) {
            found.Error = line.substr(line.find_first_not_of(' '));
        } else if (line.rfind("  Duration: ", 0) == 0) {
            found.Duration = SecondsOf(line.substr(12));
        } else if (std::regex_match(line, match, streamLine)) {
            size_t indent = line.find_first_not_of(' ');
            if (match[1] == "container") {
                found.Container = match[3];
            } else if (match[1] != "unknown") {
                // A stream shown inside another (an unparsed stream and the parsed one it
                // holds) counts once, as the inner one.
                if (!found.Streams.empty() && indent > lastStreamIndent)
                    found.Streams.pop_back();
                DiscoveredStream stream;
                stream.Kind = match[1];
                stream.Caps = match[3];
                found.Streams.push_back(stream);
                lastStreamIndent = indent;
            }
        } else if (!found.Streams.empty()) {
            DiscoveredStream &stream = found.Streams.back();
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
            else if (field.rfind("Frame rate: ", 0) == 0)
                std::sscanf(line.c_str() + line.find("rate: ") + 6, "%d/%d", &stream.RateNum, &stream.RateDen);
        }
    }
    found.Ok = !failed && run.ExitStatus == 0 && !found.Streams.empty();
    if (!found.Ok && found.Error.empty())
        found.Error = "no playable stream";
    return found;
}

} // namespace testing_support
