// Stop benchmark: how long a stop takes to end a conversion whose encoder holds a lot of
// slow work. A VGA clip goes to VP9 at libvpx's slowest setting (its look-ahead keeps 25
// pictures); the stop comes once 60 pictures were given to the encoder (more than twice
// what it holds), on the engine run in turn and pipelined. A user is promised that Stop
// ends every running file within 5 s.
//
//   stop_benchmark [runs]      (default 3 runs of each; medians are reported)
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "TranscodeThread.h"
#include "Transcoder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int PicturesBeforeStop = 60;

// Milliseconds from the stop to the end of the run; negative when the run failed or ended
// before it could be stopped.
double StopToEnd(const std::string &Source, const std::string &Target, bool Pipelined)
{
    std::mutex lock;
    std::condition_variable changed;
    int picturesGiven = 0;
    bool ended = false;
    Clock::time_point endedAt;
    TCustomTranscoder engine;
    engine.InitEngine();
    engine.ReportInterval = 100000;
    engine.ProgressHook = [&](TCustomTranscoder *, int Frame, int, int, float, float, int64_t, int) {
        std::lock_guard guard(lock);
        picturesGiven = Frame;
        changed.notify_all();
    };
    engine.TerminateHook = [&](TCustomTranscoder *) {
        std::lock_guard guard(lock);
        endedAt = Clock::now();
        ended = true;
        changed.notify_all();
    };
    if (!engine.OpenInputFile(Source))
        return -1;
    engine.ParseOptions("vcodec", "libvpx-vp9");
    engine.ParseOptions("cpu-used", "0");
    engine.ParseOptions("acodec", "libopus");
    engine.ParseOptions("pipeline", Pipelined ? "1" : "0");
    if (!engine.OpenOutputFile(Target))
        return -1;
    TTranscodeThread *worker = engine.StartConversion(true);
    if (!worker)
        return -1;
    worker->Resume();
    std::unique_lock guard(lock);
    changed.wait(guard, [&] { return picturesGiven >= PicturesBeforeStop || ended; });
    if (ended)
        return -1;
    guard.unlock();
    const Clock::time_point asked = Clock::now();
    engine.RequestStop();
    guard.lock();
    changed.wait(guard, [&] { return ended; });
    return std::chrono::duration<double, std::milli>(endedAt - asked).count();
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = bench::RunCount(argc, argv);
    if (!bench::BindLibraries())
        return 1;
    const std::string source = bench::Mpeg4AacClip("stop-vga-10s.mp4", 640, 480, 10, 2000000);
    if (source.empty())
        return 1;
    std::printf("stop to end (ms), VP9 cpu-used 0 from 640x480, stopped after %d pictures\n", PicturesBeforeStop);
    std::printf("%-12s %9s %9s %9s\n", "engine", "median", "fastest", "slowest");
    for (bool pipelined : {false, true}) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            const double took = StopToEnd(source, bench::BenchFolder() + "/stopped.webm", pipelined);
            if (took < 0) {
                std::fprintf(stderr, "the conversion failed or ended before the stop\n");
                return 1;
            }
            times.push_back(took);
        }
        std::printf("%-12s %9.0f %9.0f %9.0f\n", pipelined ? "pipelined" : "in turn", bench::Median(times),
                    *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()));
    }
    return 0;
}
