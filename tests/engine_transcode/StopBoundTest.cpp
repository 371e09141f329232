// A stop ends a run without waiting for all its encoder still holds, and the file it leaves
// is whole: on the single-threaded loop and on the pipeline's stages alike. (How long a
// stop takes is measured by bench/StopBenchmark.cpp.)
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Discoverer.h"
#include "TestSupport.h"
#include "TranscodeTestSupport.h"
#include "TranscodeThread.h"

using namespace transcode_test;

namespace {

using Clock = std::chrono::steady_clock;

std::string VgaSource()
{
    testing_support::ClipSpec recipe = testing_support::Mpeg4Mp3Clip();
    recipe.Width = 640;
    recipe.Height = 480;
    recipe.Seconds = 10;
    recipe.VideoBitRate = 2000000;
    return testing_support::SharedClip("stop_bound_sources_v1", "vga.avi", recipe);
}

// The whole file is read by the libraries and by GStreamer's discoverer.
void ExpectWholeFile(const std::string &Output, const char *Container)
{
    testing_support::MediaFacts facts = testing_support::InspectMedia(Output);
    ASSERT_TRUE(facts.Opened) << facts.Error;
    const testing_support::StreamFacts *video = facts.Find("video");
    const testing_support::StreamFacts *audio = facts.Find("audio");
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_GT(video->Packets, 0);
    EXPECT_EQ(video->DecodeErrors, 0);
    EXPECT_EQ(audio->DecodeErrors, 0);
    EXPECT_EQ(video->DecodedUnits, video->Packets);
    const testing_support::Discovery judged = testing_support::Discover(Output);
    ASSERT_TRUE(judged.Ok) << judged.Error << "\n" << judged.Output;
    EXPECT_EQ(judged.Count("video"), 1) << judged.Output;
    EXPECT_EQ(judged.Count("audio"), 1) << judged.Output;
    EXPECT_NE(judged.Container.find(Container), std::string::npos) << judged.Output;
    EXPECT_GT(judged.Duration, 0.0) << judged.Output;
}

class StopBound : public testing::TestWithParam<bool> {};

// VP9 from a VGA source at libvpx's slowest setting: it keeps 25 pictures in its
// look-ahead and takes a good part of a second for each; what it holds at the stop may be
// dropped, never the file's end.
TEST_P(StopBound, ASlowEncoderStoppedMidFileLeavesAWholeFile)
{
    const bool pipelined = GetParam();
    if (pipelined && std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "the pipeline needs a second core";
    const std::string output = Scratch(pipelined ? "stop_bound_slow_pipelined" : "stop_bound_slow") + "/out.webm";
    const std::string source = VgaSource();
    std::mutex lock;
    std::condition_variable changed;
    int framesGiven = 0;
    bool terminated = false;
    Clock::time_point ended;

    TCustomTranscoder engine;
    engine.InitEngine();
    engine.ReportInterval = 100000;
    engine.ProgressHook = [&](TCustomTranscoder *, int Frame, int, int, float, float, int64_t, int) {
        std::lock_guard guard(lock);
        framesGiven = Frame;
        changed.notify_all();
    };
    engine.TerminateHook = [&](TCustomTranscoder *) {
        std::lock_guard guard(lock);
        ended = Clock::now();
        terminated = true;
        changed.notify_all();
    };
    ASSERT_TRUE(engine.OpenInputFile(source)) << engine.LastError;
    engine.ParseOptions("vcodec", "libvpx-vp9");
    engine.ParseOptions("cpu-used", "0");   // libvpx's slowest: its look-ahead holds seconds of work
    engine.ParseOptions("acodec", "libopus");
    engine.ParseOptions("pipeline", pipelined ? "1" : "0");
    ASSERT_TRUE(engine.OpenOutputFile(output)) << engine.LastError;
    TTranscodeThread *worker = engine.StartConversion(true);
    ASSERT_NE(worker, nullptr);
    worker->Resume();
    {
        // Stopped once the encoder has given more pictures than its look-ahead holds.
        std::unique_lock guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(120), [&] { return framesGiven >= 60 || terminated; }));
        ASSERT_FALSE(terminated) << "the conversion ended before it could be stopped";
    }
    const Clock::time_point asked = Clock::now();
    engine.RequestStop();
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(60), [&] { return terminated; }));
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(ended - asked);
    EXPECT_FALSE(engine.Finished);
    EXPECT_FALSE(engine.ExceptionRaised) << engine.ExceptionMessage;
    EXPECT_EQ(engine.RanPipelined, pipelined);
    ExpectWholeFile(output, "webm");
    std::printf("stop to end: %lld ms (%d pictures given to the encoder)\n", static_cast<long long>(took.count()),
                framesGiven);
}

// A fast encoder gives everything it holds well within the bound: no picture handed to it
// is lost. libx264 holds dozens of pictures in its look-ahead; the stop comes from the
// progress report, at a known picture, on the run's own thread.
TEST_P(StopBound, AFastEncoderStoppedMidFileWritesEveryPictureItWasGiven)
{
    const bool pipelined = GetParam();
    if (pipelined && std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "the pipeline needs a second core";
    const std::string output = Scratch(pipelined ? "stop_bound_fast_pipelined" : "stop_bound_fast") + "/out.mp4";
    int stoppedAt = 0, lastReported = 0;

    TCustomTranscoder engine;
    engine.InitEngine();
    engine.ReportInterval = 0;
    engine.ProgressHook = [&](TCustomTranscoder *Sender, int Frame, int, int, float, float, int64_t, int) {
        lastReported = Frame;
        if (Frame >= 60 && !stoppedAt) {
            stoppedAt = Frame;
            Sender->RequestStop();
        }
    };
    ASSERT_TRUE(engine.OpenInputFile(SourceClip(Source::Long))) << engine.LastError;
    engine.ParseOptions("vcodec", "libx264");
    engine.ParseOptions("acodec", "aac");
    engine.ParseOptions("pipeline", pipelined ? "1" : "0");
    ASSERT_TRUE(engine.OpenOutputFile(output)) << engine.LastError;
    engine.StartConversion(false);
    ASSERT_GT(stoppedAt, 0) << "the conversion was not stopped";
    EXPECT_FALSE(engine.Finished);
    EXPECT_FALSE(engine.ExceptionRaised) << engine.ExceptionMessage;
    EXPECT_EQ(engine.RanPipelined, pipelined);
    ExpectWholeFile(output, "quicktime");

    // The last report counts every picture handed to the encoder; each one is in the file,
    // and the stop came well before the source's 200.
    testing_support::MediaFacts facts = testing_support::InspectMedia(output);
    const testing_support::StreamFacts *video = facts.Find("video");
    ASSERT_NE(video, nullptr);
    EXPECT_GE(lastReported, stoppedAt);
    EXPECT_LT(lastReported, 150);
    EXPECT_EQ(video->Packets, lastReported);
}

INSTANTIATE_TEST_SUITE_P(Stop, StopBound, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &Info) { return Info.param ? "Pipelined" : "Serial"; });

} // namespace
