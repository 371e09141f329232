// Pipeline benchmark: a generated 1280x720, 30 fps, 30-second H.264 + AAC clip converted
// with the "MP4 - MPEG4 Video (*.mp4)" profile as a fresh window prepares it, by the
// engine running its stages in turn and on their own threads. Each run happens in a
// child process, so that its peak memory is its own. Pin the cores with taskset to see
// how the pipeline grows with them.
//
//   pipeline_benchmark [runs]      (default 3 runs of each; medians are reported)
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ProfileRun.h"

namespace {

constexpr std::string_view Profile = "MP4 - MPEG4 Video (*.mp4)";

// One conversion of the profile, in turn or pipelined; false unless it ended "Done" the
// way asked for.
bool ProfileConversion(const std::string &Source, const TOutputOptions &Options, bool Pipelined)
{
    bool ran = false;
    return bench::ProfileConversion(Source, Options, {{"pipeline", Pipelined ? "1" : "0"}}, &ran) && ran == Pipelined;
}

struct Side {
    std::vector<double> Wall, Cpu, Peak;
    void Add(const bench::Measure &Run)
    {
        Wall.push_back(Run.WallSeconds);
        Cpu.push_back(Run.CpuSeconds);
        Peak.push_back(Run.PeakKilobytes / 1024.0);
    }
    void Print(const char *Name) const
    {
        std::printf("%-12s %9.2f (%6.2f) %9.2f %10.1f\n", Name, bench::Median(Wall),
                    *std::min_element(Wall.begin(), Wall.end()), bench::Median(Cpu),
                    *std::max_element(Peak.begin(), Peak.end()));
    }
};

} // namespace

int main(int argc, char **argv)
{
    const int runs = bench::RunCount(argc, argv);
    if (!bench::BindLibraries())
        return 1;
    const std::string source = bench::H264AacClip("hd30-h264.mp4", 1280, 720, 30, 4000000);
    if (source.empty())
        return 1;
    const std::string folder = bench::BenchFolder();
    TOutputOptions sequentialOptions, pipelinedOptions;
    if (!bench::PrepareProfileOptions(Profile, source, folder + "/sequential.mp4", sequentialOptions) ||
        !bench::PrepareProfileOptions(Profile, source, folder + "/pipelined.mp4", pipelinedOptions)) {
        std::fprintf(stderr, "the profile's options could not be prepared\n");
        return 1;
    }
    Side sequential, pipelined;
    for (int i = 0; i < runs; ++i) {
        bench::Measure one = bench::InChild([&] { return ProfileConversion(source, sequentialOptions, false); });
        bench::Measure other = bench::InChild([&] { return ProfileConversion(source, pipelinedOptions, true); });
        if (!one.Ok || !other.Ok) {
            std::fprintf(stderr, "a conversion failed (sequential %d, pipelined %d)\n", one.Ok, other.Ok);
            return 1;
        }
        sequential.Add(one);
        pipelined.Add(other);
    }
    std::printf("1280x720, 30 fps, 30 s, H.264 + AAC -> \"%s\"; medians (and fastest) of %d runs\n",
                std::string(Profile).c_str(), runs);
    std::printf("%-12s %18s %9s %10s\n", "", "wall s", "cpu s", "peak MB");
    sequential.Print("in turn");
    pipelined.Print("pipelined");
    std::printf("pipelined wall / in turn wall: %.2f (speed-up %.2fx)\n",
                bench::Median(pipelined.Wall) / bench::Median(sequential.Wall),
                bench::Median(sequential.Wall) / bench::Median(pipelined.Wall));
    return 0;
}
