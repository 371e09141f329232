// Profile benchmark: the "MP4 - H.264 Video (*.mp4)" profile with the choices a fresh
// window shows converts a generated 1920x1080, 10-second clip (MPEG-4 + AAC in MP4) the
// way the window does (the profile's option step, the task options applied to an
// engine), against a bare loop that decodes and encodes with libx264 and AAC under the
// same settings: CRF 23, 4:2:0 8-bit pictures, 160 kbit/s audio, index in front, every
// codec on one thread; then the same with two threads per codec, and with the threads the
// window gives a file converted alone, where the CPU time over the wall time shows how
// busy the cores are kept.
//
//   profile_benchmark [runs]      (default 3 runs of each; medians are reported)
#include <cstdio>
#include <string>

#include "BenchSupport.h"
#include "ProfileRun.h"
#include "Simultaneous.h"

namespace {

constexpr std::string_view Profile = "MP4 - H.264 Video (*.mp4)";

// The bare loop takes the settings the profile states; a profile that no longer states
// them would make the comparison meaningless.
bool ProfileStates(const TOutputOptions &Options, const bench::BareSettings &Bare)
{
    auto has = [&](const std::string &Line) {
        return ("\n" + Options.ExtraOptions + "\n").find("\n" + Line + "\n") != std::string::npos;
    };
    for (const auto &[name, value] : Bare.VideoOptions) {
        // The constant-quality value travels as a number of its own.
        if (name == "crf" ? Options.VideoQuality != std::stoi(value) : !has(name + "=" + value))
            return false;
    }
    for (const auto &[name, value] : Bare.MuxerOptions)
        if (!has(name + "=" + value))
            return false;
    return Options.VideoCodec == Bare.VideoEncoder && Options.AudioBitrate == Bare.AudioBitRate;
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = bench::RunCount(argc, argv);
    if (!bench::BindLibraries())
        return 1;
    const std::string source = bench::Mpeg4AacClip("fullhd10.mp4", 1920, 1080, 10, 8000000);
    if (source.empty())
        return 1;
    const std::string folder = bench::BenchFolder();

    TOutputOptions options;
    if (!bench::PrepareProfileOptions(Profile, source, folder + "/profile.mp4", options)) {
        std::fprintf(stderr, "the profile's options could not be prepared\n");
        return 1;
    }
    bench::BareSettings bare;
    bare.VideoEncoder = "libx264";
    bare.AudioEncoder = "aac";
    bare.VideoOptions = {{"crf", "23"}, {"pix_fmt", "yuv420p"}};
    bare.MuxerOptions = {{"movflags", "+faststart"}};
    bare.AudioBitRate = 160000;
    if (!ProfileStates(options, bare)) {
        std::fprintf(stderr, "the profile no longer states the bare loop's settings:\n%s\nquality %d\n",
                     options.ExtraOptions.c_str(), options.VideoQuality);
        return 1;
    }
    const std::string title =
        "1920x1080, 10 s, MPEG-4 + AAC (mp4) -> \"" + std::string(Profile) + "\" (H.264 CRF 23 + AAC)";
    bool compared = bench::CompareRuns(
        title + ", one thread per codec", runs, [&] { return bench::BareConversion(source, folder + "/bare.mp4", bare); },
        [&] { return bench::ProfileConversion(source, options); });
    // The engine's threads option, as the window sets it, before the input opens.
    bare.Threads = 2;
    compared = bench::CompareRuns(
                   title + ", two threads per codec", runs,
                   [&] { return bench::BareConversion(source, folder + "/bare.mp4", bare); },
                   [&] { return bench::ProfileConversion(source, options, {{"threads", "2"}}); }) &&
               compared;
    // A file converted alone gets the threads the window gives it (half as many again as
    // the cores): the count for both loops, and how busy the cores are kept.
    const int alone = CodecThreadsPerConversion(1);
    bare.Threads = alone;
    compared = bench::CompareRuns(
                   title + ", " + std::to_string(alone) + " threads per codec (a file alone, as the window gives it)",
                   runs, [&] { return bench::BareConversion(source, folder + "/bare.mp4", bare); },
                   [&] { return bench::ProfileConversion(source, options, {{"threads", std::to_string(alone)}}); }) &&
               compared;
    return compared ? 0 : 1;
}
