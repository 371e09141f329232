// Conversion benchmark: a generated 1280x720, 30-second clip (MPEG-4 + AAC in MP4) is
// converted to MPEG-4 + MP3 in AVI by the engine, and by a bare loop that decodes and
// re-encodes the same streams with the same encoder settings straight through the
// libraries. Each run happens in a child process, so that its peak memory is its own.
//
//   benchmarks [runs]      (default 3 runs of each; medians are reported)
#include <cstdio>
#include <string>

#include "BenchSupport.h"
#include "Transcoder.h"

namespace {

bool EngineConversion(const std::string &Source, const std::string &Target)
{
    TCustomTranscoder engine;
    engine.InitEngine();
    engine.ParseOptions("v", "0");
    // The stages in turn, as the bare loop runs them: what the engine itself costs.
    engine.ParseOptions("pipeline", "0");
    if (!engine.OpenInputFile(Source))
        return false;
    engine.ParseOptions("vcodec", "mpeg4");
    engine.ParseOptions("acodec", "libmp3lame");
    if (!engine.OpenOutputFile(Target))
        return false;
    engine.StartConversion(false);
    return engine.Finished && !engine.ExceptionRaised;
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = bench::RunCount(argc, argv);
    if (!bench::BindLibraries())
        return 1;
    const std::string source = bench::Mpeg4AacClip("hd30.mp4", 1280, 720, 30, 4000000);
    if (source.empty())
        return 1;
    const std::string folder = bench::BenchFolder();
    bench::BareSettings settings;
    settings.VideoEncoder = "mpeg4";
    settings.AudioEncoder = "libmp3lame";
    const bool compared = bench::CompareRuns(
        "1280x720, 30 s, MPEG-4 + AAC (mp4) -> MPEG-4 + MP3 (avi)", runs,
        [&] { return bench::BareConversion(source, folder + "/bare.avi", settings); },
        [&] { return EngineConversion(source, folder + "/engine.avi"); });
    return compared ? 0 : 1;
}
