// farm_media: the media side of quillon-farm's tests, which are written in Python.
//   farm_media make PATH SECONDS [WIDTH HEIGHT]   an MPEG-4 video and MP3 audio AVI clip
//       (Matroska for a PATH ending in ".mkv", whose header states the whole length)
//   farm_media cut SOURCE TARGET FRACTION         the first FRACTION of SOURCE's bytes
//   farm_media check PATH                         one JSON line: whether the file opened,
//       its duration and, per stream, the units decoded, the decode errors and the
//       duration covered by its packets
// Exit status 0 when the clip was written or the file opened, 1 otherwise, 2 for a
// command-line error.
#include <cstdio>
#include <string>

#include "JsonLine.h"
#include "MediaFixtures.h"
#include "MediaLibraries.h"
#include "TestSupport.h"

namespace {

int Make(const std::string &Path, double Seconds, int Width, int Height)
{
    testing_support::ClipSpec recipe = testing_support::Mpeg4Mp3Clip();
    if (Path.size() > 4 && Path.compare(Path.size() - 4, 4, ".mkv") == 0)
        recipe.Container = "matroska";
    recipe.Seconds = Seconds;
    recipe.Width = Width;
    recipe.Height = Height;
    const std::string error = testing_support::MakeClip(Path, recipe);
    if (!error.empty()) {
        std::fprintf(stderr, "farm_media: %s: %s\n", Path.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

std::string StreamObject(const testing_support::StreamFacts &Stream)
{
    std::string line = TJsonLine()
                           .Text("kind", Stream.Kind)
                           .Number("decoded", Stream.DecodedUnits)
                           .Number("errors", Stream.DecodeErrors)
                           .Number("duration_ms", static_cast<int64_t>(Stream.Duration * 1000))
                           .Line();
    line.pop_back();   // the line feed
    return line;
}

int Check(const std::string &Path)
{
    const testing_support::MediaFacts facts = testing_support::InspectMedia(Path);
    std::string streams;
    for (const testing_support::StreamFacts &stream : facts.Streams)
        streams += (streams.empty() ? "" : ",") + StreamObject(stream);
    std::string line = TJsonLine()
                           .Boolean("opened", facts.Opened)
                           .Text("error", facts.Error)
                           .Number("duration_ms", static_cast<int64_t>(facts.Duration * 1000))
                           .Line();
    line.resize(line.size() - 2);   // "}\n": the streams follow
    std::printf("%s,\"streams\":[%s]}\n", line.c_str(), streams.c_str());
    return facts.Opened ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    const bool make = command == "make" && (argc == 4 || argc == 6);
    if (command == "cut" && argc == 5) {
        testing_support::WriteTruncatedCopy(argv[2], argv[3], std::stod(argv[4]));
        return 0;
    }
    if (!make && !(command == "check" && argc == 3)) {
        std::fprintf(stderr, "usage: farm_media make PATH SECONDS [WIDTH HEIGHT] | farm_media check PATH | "
                             "farm_media cut SOURCE TARGET FRACTION\n");
        return 2;
    }
    if (!binding::LoadMediaLibraries(testing_support::CommonFolder())) {
        std::fprintf(stderr, "farm_media: %s\n", binding::LastLoadError().c_str());
        return 1;
    }
    if (make)
        return Make(argv[2], std::stod(argv[3]), argc == 6 ? std::stoi(argv[4]) : 160, argc == 6 ? std::stoi(argv[5]) : 120);
    return Check(argv[2]);
}
