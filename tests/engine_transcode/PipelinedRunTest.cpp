// A conversion run on the pipeline's threads writes the very bytes the single-threaded
// loop writes, and keeps its observable behaviour: the frame stage in picture order on
// one thread, pause, and stop leaving a valid file.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Discoverer.h"
#include "FrameBitmap.h"
#include "OutcomeChecks.h"
#include "PacketDigest.h"
#include "TranscodeTestSupport.h"
#include "TranscodeThread.h"

using namespace transcode_test;

namespace {

struct SameBytesCase {
    const char *Name;
    Source From;
    const char *Output;   // file name; its extension picks the container
    Options Settings;
};

// (libx264 is left out: its output changes with what the heap held before, even when the
// libraries are driven directly, so two runs of it compare equal only by chance.)
const SameBytesCase SameBytesCases[] = {
    {"Mp4Mpeg4Aac", Source::Mp4, "out.mp4", {{"vcodec", "mpeg4"}, {"acodec", "aac"}}},
    {"AviScaledAndPadded", Source::Avi, "out.avi",
     {{"vcodec", "mpeg4"}, {"acodec", "mp2"}, {"s", "176x112"}, {"padtop", "16"}, {"padbottom", "16"}}},
    {"MpegProgramStream", Source::Mpeg, "out.mpg", {{"vcodec", "mpeg2video"}, {"acodec", "mp2"}}},
    {"FlashVideo", Source::Mp4, "out.flv", {{"vcodec", "flv"}, {"acodec", "libmp3lame"}, {"ar", "44100"}}},
    {"WindowsMedia", Source::Avi, "out.wmv", {{"vcodec", "wmv2"}, {"acodec", "wmav2"}}},
    {"AudioOnly", Source::Wav, "out.mp3", {{"acodec", "libmp3lame"}}},
    // (Matroska files carry a random segment id: AVI lets the bytes be compared.)
    {"StreamCopy", Source::Avi, "out.avi", {{"vcodec", "copy"}, {"acodec", "copy"}}},
    {"CopiedAudioBesideEncodedVideo", Source::Avi, "out.avi", {{"vcodec", "mpeg4"}, {"acodec", "copy"}}},
    // The frame stage writes into the engine's working copy, which the next picture reuses.
    {"Deinterlaced", Source::Avi, "out.avi", {{"vcodec", "mpeg4"}, {"acodec", "pcm_s16le"}, {"deinterlace", ""}}},
    // Pictures repeated to reach a higher rate: the frame-rate decisions of the output stage.
    {"RepeatedPictures", Source::Mp4, "out.avi", {{"vcodec", "mpeg4"}, {"acodec", "mp2"}, {"r", "50"}}},
};

class SameBytes : public testing::TestWithParam<SameBytesCase> {};

TEST_P(SameBytes, AsTheSingleThreadedLoop)
{
    const SameBytesCase &test = GetParam();
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "the pipeline needs a second core";
    const std::string folder = Scratch(std::string("pipelined_") + test.Name);
    Options sequential = test.Settings, pipelined = test.Settings;
    sequential.emplace_back("pipeline", "0");
    pipelined.emplace_back("pipeline", "1");

    Conversion one = Convert(SourceClip(test.From), folder + "/sequential_" + test.Output, sequential);
    Conversion other = Convert(SourceClip(test.From), folder + "/pipelined_" + test.Output, pipelined);
    ASSERT_TRUE(one.Finished) << one.ExceptionMessage;
    ASSERT_TRUE(other.Finished) << other.ExceptionMessage;
    EXPECT_FALSE(one.Pipelined);
    EXPECT_TRUE(other.Pipelined);
    const std::string bytes = FileBytes(folder + "/sequential_" + test.Output);
    EXPECT_GT(bytes.size(), 1000u);
    EXPECT_TRUE(bytes == FileBytes(folder + "/pipelined_" + test.Output))
        << "the two outputs differ:\n  "
        << testing_support::DigestText(testing_support::PacketDigests(folder + "/sequential_" + test.Output)) << "\n  "
        << testing_support::DigestText(testing_support::PacketDigests(folder + "/pipelined_" + test.Output));
    EXPECT_EQ(one.DupFrames, other.DupFrames);
    EXPECT_EQ(one.DropFrames, other.DropFrames);
}

INSTANTIATE_TEST_SUITE_P(Pipeline, SameBytes, testing::ValuesIn(SameBytesCases),
                         [](const testing::TestParamInfo<SameBytesCase> &Info) { return Info.param.Name; });

// Whether a run takes the pipeline: by default only when it may use more than one core
// (its thread count), and never where the output decides how far the input is read.
TEST(PipelineChoice, ThreadsAndOutputLimitsDecide)
{
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "the pipeline needs a second core";
    struct Choice {
        Options Settings;
        bool Pipelined;
    };
    const Choice choices[] = {
        {{}, false},
        {{{"threads", "1"}}, false},
        {{{"threads", "2"}}, true},
        {{{"threads", "auto"}}, true},
        {{{"pipeline", "1"}}, true},
        {{{"pipeline", "0"}, {"threads", "2"}}, false},
        {{{"pipeline", "1"}, {"t", "1"}}, false},
        {{{"pipeline", "1"}, {"vframes", "10"}}, false},
        {{{"pipeline", "1"}, {"fs", "100000"}}, false},
    };
    const std::string folder = Scratch("pipeline_choice");
    int number = 0;
    for (const Choice &choice : choices) {
        Options options = choice.Settings;
        options.emplace_back("vcodec", "mpeg4");
        const std::string output = folder + "/out" + std::to_string(number++) + ".avi";
        Conversion run = Convert(SourceClip(Source::Avi), output, options);
        EXPECT_TRUE(run.Finished) << run.ExceptionMessage;
        EXPECT_EQ(run.Pipelined, choice.Pipelined) << output;
    }
}

// A threaded engine converting the 8 s source; the hooks under test are set before Start.
class PipelinedRun : public testing::Test {
protected:
    void SetUp() override
    {
        if (std::thread::hardware_concurrency() < 2)
            GTEST_SKIP() << "the pipeline needs a second core";
        Engine.InitEngine();
        Engine.ReportInterval = 1000;
        Engine.TerminateHook = [this](TCustomTranscoder *) {
            std::lock_guard guard(Lock);
            Terminated = true;
            Changed.notify_all();
        };
    }

    void Start(const std::string &Output)
    {
        Engine.ParseOptions("pipeline", "1");
        ASSERT_TRUE(Engine.OpenInputFile(SourceClip(Source::Long))) << Engine.LastError;
        Engine.ParseOptions("vcodec", "mpeg4");
        ASSERT_TRUE(Engine.OpenOutputFile(Output)) << Engine.LastError;
        TTranscodeThread *worker = Engine.StartConversion(true);
        ASSERT_NE(worker, nullptr);
        worker->Resume();
    }

    void AwaitEnd()
    {
        std::unique_lock guard(Lock);
        ASSERT_TRUE(Changed.wait_for(guard, std::chrono::seconds(60), [this] { return Terminated; }));
    }

    TCustomTranscoder Engine;
    std::mutex Lock;
    std::condition_variable Changed;
    bool Terminated = false;
};

TEST_F(PipelinedRun, StopInTheMiddleLeavesADecodableFile)
{
    const std::string output = Scratch("pipelined_stop") + "/out.avi";
    Engine.ProgressHook = [this](TCustomTranscoder *, int Frame, int, int, float, float, int64_t, int) {
        if (Frame >= 20)
            Engine.RequestStop();
    };
    Start(output);
    AwaitEnd();
    EXPECT_TRUE(Engine.RanPipelined);
    EXPECT_FALSE(Engine.Finished);
    EXPECT_FALSE(Engine.ExceptionRaised) << Engine.ExceptionMessage;

    testing_support::ExpectCleanVideoShorterThan(output, 7.0);
    testing_support::Discovery judged = testing_support::Discover(output);
    EXPECT_TRUE(judged.Ok) << judged.Error;
}

// While paused no picture is reported; resumed, the run ends with the bytes a run
// without the pause writes.
TEST_F(PipelinedRun, PauseHoldsEveryStageAndChangesNothing)
{
    const std::string folder = Scratch("pipelined_pause");
    std::atomic<int> reported{0};
    std::atomic<bool> pausedOnce{false};
    Engine.ProgressHook = [&](TCustomTranscoder *, int Frame, int, int, float, float, int64_t, int) {
        ++reported;
        if (Frame >= 30 && !pausedOnce.exchange(true)) {
            Engine.PauseConversion();
            std::lock_guard guard(Lock);
            Changed.notify_all();
        }
    };
    Start(folder + "/paused.avi");
    {
        std::unique_lock guard(Lock);
        ASSERT_TRUE(Changed.wait_for(guard, std::chrono::seconds(60), [&] { return pausedOnce.load() || Terminated; }));
    }
    ASSERT_FALSE(Terminated) << "the run ended before it could be paused";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));   // the report in progress ends
    const int before = reported;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(reported.load(), before);
    EXPECT_FALSE(Terminated);
    Engine.ResumeConversion();
    AwaitEnd();
    ASSERT_TRUE(Engine.Finished) << Engine.ExceptionMessage;
    EXPECT_TRUE(Engine.RanPipelined);

    Conversion plain = Convert(SourceClip(Source::Long), folder + "/plain.avi", {{"vcodec", "mpeg4"}, {"pipeline", "1"}});
    ASSERT_TRUE(plain.Finished) << plain.ExceptionMessage;
    EXPECT_TRUE(FileBytes(folder + "/plain.avi") == FileBytes(folder + "/paused.avi")) << "the pause changed the output";
}

// The owner's frame hook sees every picture, in order, always on the same thread.
TEST_F(PipelinedRun, FrameHookRunsInPictureOrderOnOneThread)
{
    std::set<std::thread::id> threads;
    std::vector<int64_t> times;
    Engine.CustomFrameHook = [&](TCustomTranscoder *, TFrameBitmap *, int, int64_t Pts, bool &Update, bool &) {
        threads.insert(std::this_thread::get_id());
        times.push_back(Pts);
        Update = false;
    };
    Start(Scratch("pipelined_hook") + "/out.avi");
    AwaitEnd();
    ASSERT_TRUE(Engine.Finished) << Engine.ExceptionMessage;
    EXPECT_TRUE(Engine.RanPipelined);
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(times.size(), 200u);   // 8 s at 25 pictures a second
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
}

// The lines of every stage reach the owner's own log hook (never a stand-in put in its
// place while the run goes on) one at a time, from the thread the run goes on: the frame
// stage's lines, said on the reading stage's thread, are handed over there.
struct LogRecorder {
    std::mutex *Lock;
    std::atomic<int> *Inside, *Most;
    std::set<std::thread::id> *Threads;
    int *HookFailures;
    bool *OwnHook;
    void operator()(TCustomTranscoder *Sender, int, const std::string &Text) const
    {
        const int now = ++*Inside;
        for (int most = *Most; now > most && !Most->compare_exchange_weak(most, now);) {
        }
        {
            std::lock_guard guard(*Lock);
            Threads->insert(std::this_thread::get_id());
            *OwnHook = *OwnHook && Sender->LogHook.target<LogRecorder>() != nullptr;
            if (Text == "Error occurs OnCustomHook: painter failed")
                ++*HookFailures;
        }
        --*Inside;
    }
};

TEST_F(PipelinedRun, EveryStageLogsThroughTheOwnersHookFromTheRunsThread)
{
    std::mutex lock;
    std::atomic<int> inside{0}, most{0};
    std::set<std::thread::id> threads;
    int hookFailures = 0;
    bool ownHook = true;
    Engine.LogHook = LogRecorder{&lock, &inside, &most, &threads, &hookFailures, &ownHook};
    Engine.CustomFrameHook = [](TCustomTranscoder *, TFrameBitmap *, int, int64_t, bool &, bool &) {
        throw std::runtime_error("painter failed");
    };
    Start(Scratch("pipelined_log") + "/out.avi");
    AwaitEnd();
    ASSERT_TRUE(Engine.Finished) << Engine.ExceptionMessage;
    EXPECT_TRUE(Engine.RanPipelined);
    EXPECT_EQ(hookFailures, 200);   // one per picture, none lost at the end
    EXPECT_EQ(most.load(), 1);
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_TRUE(ownHook);
    EXPECT_NE(Engine.LogHook.target<LogRecorder>(), nullptr);
}

} // namespace
