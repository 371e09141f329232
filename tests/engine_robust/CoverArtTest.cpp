// Album art and cover attachments are single still pictures: never the conversion's video
// source, never copied as a video stream.
#include <gtest/gtest.h>

#include "Discoverer.h"
#include "TranscodeTestSupport.h"

using namespace transcode_test;
using testing_support::ClipSpec;

namespace {

std::string Mp3WithCover()
{
    ClipSpec recipe;
    recipe.Container = "mp3";
    recipe.AudioCodec = "libmp3lame";
    recipe.CoverCodec = "mjpeg";
    return testing_support::SharedClip("robust_sources_v1", "cover.mp3", recipe);
}

std::string MkvWithCoverAttachment()
{
    ClipSpec recipe = testing_support::Mpeg4Mp3Clip();
    recipe.Container = "matroska";
    recipe.CoverCodec = "png";
    return testing_support::SharedClip("robust_sources_v1", "cover.mkv", recipe);
}

struct CoverCase {
    const char *Name;
    std::string (*Source)();
    const char *OutputName;
    Options OutputOptions;
    bool Video;   // the output has the source's moving pictures
};

const CoverCase CoverCases[] = {
    {"Mp3ToMp4", Mp3WithCover, "out.mp4", {{"vcodec", "mpeg4"}, {"acodec", "aac"}}, false},
    {"Mp3ToIpodH264", Mp3WithCover, "out.mp4", {{"vcodec", "libx264"}, {"acodec", "aac"}, {"s", "320x240"}}, false},
    {"Mp3ToAvi", Mp3WithCover, "out.avi", {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}}, false},
    {"Mp3CopiedToMkv", Mp3WithCover, "out.mkv", {{"vcodec", "copy"}, {"acodec", "copy"}}, false},
    {"MkvToMp4", MkvWithCoverAttachment, "out.mp4", {{"vcodec", "mpeg4"}, {"acodec", "aac"}}, true},
};

class CoverArtTest : public ::testing::TestWithParam<CoverCase> {};

TEST_P(CoverArtTest, CoverIsNeitherSourceNorCopy)
{
    const CoverCase &c = GetParam();
    const std::string output = Scratch(std::string("cover_") + c.Name) + "/" + c.OutputName;
    Conversion run = Convert(c.Source(), output, c.OutputOptions);
    ASSERT_TRUE(run.OutputOpened) << run.LastError;
    ASSERT_FALSE(run.ExceptionRaised) << run.ExceptionMessage;
    EXPECT_TRUE(run.Finished);

    testing_support::MediaFacts facts = testing_support::InspectMedia(output);
    ASSERT_TRUE(facts.Opened) << facts.Error;
    ASSERT_NE(facts.Find("audio"), nullptr);
    EXPECT_GT(facts.Find("audio")->DecodedUnits, 0);
    const testing_support::StreamFacts *video = facts.Find("video");
    if (c.Video) {
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->Width, 160);   // the movie's pictures, not the 96x96 cover
        EXPECT_EQ(video->DecodedUnits, 50);
    } else {
        EXPECT_EQ(video, nullptr);
    }
    testing_support::Discovery found = testing_support::Discover(output);
    EXPECT_TRUE(found.Ok) << found.Output;
    EXPECT_EQ(found.Count("video"), c.Video ? 1 : 0) << found.Output;
}

INSTANTIATE_TEST_SUITE_P(Covers, CoverArtTest, ::testing::ValuesIn(CoverCases),
                         [](const ::testing::TestParamInfo<CoverCase> &info) { return info.param.Name; });

TEST(CoverArtTest, CoverLeavesTheSettingsOfTheMovie)
{
    TestEngine engine;
    engine.InitEngine();
    ASSERT_TRUE(engine.OpenInputFile(MkvWithCoverAttachment())) << engine.LastError;
    EXPECT_EQ(engine.SourceValues().Width, 160);
    EXPECT_EQ(engine.SourceValues().Height, 120);
}

} // namespace
