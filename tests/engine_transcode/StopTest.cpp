// A stop request in the middle of a threaded conversion still leaves a valid file.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "TranscodeTestSupport.h"
#include "TranscodeThread.h"

using namespace transcode_test;

namespace {

TEST(StopTest, StopDuringAThreadedConversionLeavesADecodableFile)
{
    std::string output = Scratch("stop_threaded") + "/out.avi";
    std::mutex lock;
    std::condition_variable changed;
    bool progressed = false, terminated = false;

    TCustomTranscoder engine;
    engine.InitEngine();
    // The progress hook only records that a report came, so the stop can be asked once the run is
    // under way.
    engine.ReportInterval = 1000;
    engine.ProgressHook = [&](TCustomTranscoder *, int, int, int, float, float, int64_t, int) {
        std::lock_guard guard(lock);
        progressed = true;
        changed.notify_all();
    };
    engine.TerminateHook = [&](TCustomTranscoder *) {
        std::lock_guard guard(lock);
        terminated = true;
        changed.notify_all();
    };
    engine.ParseOptions("re", "");   // read at the native rate: the 8 s source takes 8 s
    ASSERT_TRUE(engine.OpenInputFile(SourceClip(Source::Long))) << engine.LastError;
    engine.ParseOptions("vcodec", "mpeg4");
    ASSERT_TRUE(engine.OpenOutputFile(output)) << engine.LastError;
    TTranscodeThread *worker = engine.StartConversion(true);
    ASSERT_NE(worker, nullptr);
    worker->Resume();
    {
        std::unique_lock guard(lock);
        // Waiting for the first report makes sure the conversion has begun before the stop. The
        // 300 ms sleep then lets more of the source through.
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(20), [&] { return progressed; }));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    engine.RequestStop();
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(20), [&] { return terminated; }));
    }
    // A stopped run is not Finished, yet the stop raises no exception.
    EXPECT_FALSE(engine.Finished);
    EXPECT_FALSE(engine.ExceptionRaised) << engine.ExceptionMessage;

    testing_support::MediaFacts facts = testing_support::InspectMedia(output);
    ASSERT_TRUE(facts.Opened) << facts.Error;
    const testing_support::StreamFacts *video = facts.Find("video");
    const testing_support::StreamFacts *audio = facts.Find("audio");
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(video->DecodeErrors, 0);
    EXPECT_EQ(audio->DecodeErrors, 0);
    // Every packet written must decode without error, and at least one picture must be there.
    EXPECT_EQ(video->DecodedUnits, video->Packets);
    EXPECT_GT(video->DecodedUnits, 0);
    // The source is read at its native rate and stopped soon after the first report, so the video
    // must come out well short of the 8 s source.
    EXPECT_LT(video->Duration, 7.0);
}

} // namespace
