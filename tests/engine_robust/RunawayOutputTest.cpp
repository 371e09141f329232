// No source makes the engine write without end: a nonsensical frame rate is replaced, one
// timestamp jump never becomes hours of repeated pictures, and an output that outgrows
// what the input can hold ends the run with a message.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "DamagedMedia.h"
#include "TranscodeTestSupport.h"

using namespace transcode_test;
using testing_support::ClipSpec;

namespace {

bool LoggedStart(const Conversion &Run, const std::string &Start)
{
    for (const auto &line : Run.Log)
        if (line.second.rfind(Start, 0) == 0)
            return true;
    return false;
}

ClipSpec SilentMovie()
{
    ClipSpec recipe;
    recipe.Container = "avi";
    recipe.VideoCodec = "mpeg4";
    return recipe;
}

// The video header's rate reads 0 and the main header gives an hour per picture: the
// demuxer then claims 50 hours for 50 pictures.
TEST(RunawayOutputTest, HourLongPicturesGiveOnePictureEach)
{
    const std::string folder = Scratch("hour_long_pictures");
    const std::string input = damaged_media::AviWithPicturePeriod(folder, "damaged.avi", SilentMovie(), 3600000000u);
    const auto started = std::chrono::steady_clock::now();
    Conversion run = Convert(input, folder + "/out.mp4", {{"vcodec", "mpeg4"}});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(run.OutputOpened) << run.LastError;
    EXPECT_FALSE(run.ExceptionRaised) << run.ExceptionMessage;
    EXPECT_LT(seconds, 30.0);
    EXPECT_TRUE(LoggedStart(run, "Input stream #0.0: frame rate 1/3600 is not plausible, using the output's frame rate"));
    EXPECT_TRUE(LoggedStart(run, "Input stream #0.0: time base 3600/1 is not plausible, its timestamps are not used"));
    testing_support::MediaFacts facts = testing_support::InspectMedia(folder + "/out.mp4");
    ASSERT_NE(facts.Find("video"), nullptr);
    EXPECT_EQ(facts.Find("video")->DecodedUnits, 50);
    EXPECT_LT(facts.Find("video")->Duration, 3.0);
}

// Nine seconds per picture is a slide show, not a discontinuity, so the pictures are
// repeated; but 50 pictures of a few hundred bytes cannot hold 450 s of video.
TEST(RunawayOutputTest, OutputBeyondWhatTheInputHoldsFails)
{
    const std::string folder = Scratch("outgrowing_output");
    ClipSpec recipe = SilentMovie();
    recipe.VideoBitRate = 8000;
    const std::string input = damaged_media::AviWithPicturePeriod(folder, "slow.avi", recipe, 9000000u);
    const std::string output = folder + "/out.mp4";
    Conversion run = Convert(input, output, {{"vcodec", "mpeg4"}, {"r", "25"}});
    ASSERT_TRUE(run.OutputOpened) << run.LastError;
    EXPECT_TRUE(run.ExceptionRaised);
    EXPECT_NE(run.ExceptionMessage.find("more than the"), std::string::npos) << run.ExceptionMessage;
    EXPECT_NE(run.ExceptionMessage.find("bytes read from the input can hold: its timestamps are damaged"),
              std::string::npos)
        << run.ExceptionMessage;
    // A failed run removes what it wrote; an output still there must not have run away.
    std::error_code error;
    const auto size = std::filesystem::file_size(output, error);
    EXPECT_TRUE(error || size < 2u * 1024 * 1024) << size;
}

// The same slide show with pictures that carry real content converts whole.
TEST(RunawayOutputTest, SlideShowWithinWhatTheInputHoldsConverts)
{
    const std::string folder = Scratch("slide_show");
    ClipSpec recipe = SilentMovie();
    recipe.Seconds = 0.4;
    recipe.VideoBitRate = 2000000;
    recipe.GopSize = 1;
    const std::string input = damaged_media::AviWithPicturePeriod(folder, "slides.avi", recipe, 9000000u);
    Conversion run = Convert(input, folder + "/out.avi", {{"vcodec", "mpeg4"}, {"r", "25"}});
    ASSERT_TRUE(run.OutputOpened) << run.LastError;
    EXPECT_FALSE(run.ExceptionRaised) << run.ExceptionMessage;
    testing_support::MediaFacts facts = testing_support::InspectMedia(folder + "/out.avi");
    ASSERT_NE(facts.Find("video"), nullptr);
    EXPECT_NEAR(facts.Find("video")->Duration, 81.0, 1.0);   // the last picture is not repeated
}

} // namespace
