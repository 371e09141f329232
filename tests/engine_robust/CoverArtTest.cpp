// Album art and cover attachments are single still pictures: never the conversion's video
// source, never copied as a video stream; kept as the cover wherever the output's format
// holds one (MP3 APIC, FLAC PICTURE, Ogg METADATA_BLOCK_PICTURE, MP4 'covr', a Matroska
// attachment), and where it holds none, the log says so.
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
    bool Cover;   // the output's format holds a cover picture
};

const CoverCase CoverCases[] = {
    {"Mp3ToMp4", Mp3WithCover, "out.mp4", {{"vcodec", "mpeg4"}, {"acodec", "aac"}}, false, true},
    {"Mp3ToIpodH264", Mp3WithCover, "out.mp4", {{"vcodec", "libx264"}, {"acodec", "aac"}, {"s", "320x240"}}, false,
     true},
    {"Mp3ToAvi", Mp3WithCover, "out.avi", {{"vcodec", "mpeg4"}, {"acodec", "libmp3lame"}}, false, false},
    {"Mp3CopiedToMkv", Mp3WithCover, "out.mkv", {{"vcodec", "copy"}, {"acodec", "copy"}}, false, true},
    {"Mp3CopiedToMp4", Mp3WithCover, "out.mp4", {{"vcodec", "copy"}, {"acodec", "copy"}}, false, true},
    {"MkvToMp4", MkvWithCoverAttachment, "out.mp4", {{"vcodec", "mpeg4"}, {"acodec", "aac"}}, true, true},
    {"MkvToMkv", MkvWithCoverAttachment, "out.mkv", {{"vcodec", "mpeg4"}, {"acodec", "aac"}}, true, true},
    {"Mp3ToMp3", Mp3WithCover, "out.mp3", {{"acodec", "libmp3lame"}}, false, true},
    {"Mp3ToFlac", Mp3WithCover, "out.flac", {{"acodec", "flac"}}, false, true},
    {"Mp3ToOpus", Mp3WithCover, "out.opus", {{"acodec", "libopus"}}, false, true},
    {"Mp3ToOggVorbis", Mp3WithCover, "out.ogg", {{"acodec", "libvorbis"}}, false, true},
    {"Mp3ToM4aAlac", Mp3WithCover, "out.m4a", {{"acodec", "alac"}}, false, true},
    {"Mp3ToM4aAac", Mp3WithCover, "out.m4a", {{"acodec", "aac"}}, false, true},
    {"Mp3ToAdts", Mp3WithCover, "out.aac", {{"acodec", "aac"}}, false, false},
    {"Mp3ToWav", Mp3WithCover, "out.wav", {{"acodec", "pcm_s16le"}}, false, false},
};

// The moving pictures of a file: its first video stream that is no cover.
const testing_support::StreamFacts *MovingPictures(const testing_support::MediaFacts &Facts)
{
    for (const testing_support::StreamFacts *stream : Facts.All("video"))
        if (!stream->AttachedPicture)
            return stream;
    return nullptr;
}

const testing_support::StreamFacts *Cover(const testing_support::MediaFacts &Facts)
{
    for (const testing_support::StreamFacts &stream : Facts.Streams)
        if (stream.AttachedPicture)
            return &stream;
    return nullptr;
}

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
    const testing_support::StreamFacts *video = MovingPictures(facts);
    if (c.Video) {
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->Width, 160);   // the movie's pictures, not the 96x96 cover
        EXPECT_EQ(video->DecodedUnits, testing_support::Mpeg4Mp3ClipSlots);
    } else {
        EXPECT_EQ(video, nullptr);
    }
    // The source's 96x96 picture as the cover, or a line in the log that it was left out.
    const testing_support::StreamFacts *cover = Cover(facts);
    EXPECT_EQ(cover != nullptr, c.Cover);
    if (cover) {
        EXPECT_EQ(cover->Width, 96);
        EXPECT_EQ(cover->Height, 96);
        EXPECT_EQ(cover->Codec, testing_support::InspectMedia(c.Source()).Streams.back().Codec);
    }
    bool toldLeftOut = false;
    for (const auto &[level, text] : run.Log)
        toldLeftOut = toldLeftOut || text.find("The cover picture is left out") != std::string::npos;
    EXPECT_EQ(toldLeftOut, !c.Cover);

    testing_support::Discovery found = testing_support::Discover(output);
    EXPECT_TRUE(found.Ok) << found.Output;
    EXPECT_EQ(found.Count("video"), c.Video ? 1 : 0) << found.Output;
    // The discoverer lists the cover among the tags ("image: buffer of ... bytes").
    if (c.Cover) {
        EXPECT_NE(found.Output.find("image: buffer"), std::string::npos) << found.Output;
    }
}

INSTANTIATE_TEST_SUITE_P(Covers, CoverArtTest, ::testing::ValuesIn(CoverCases),
                         [](const ::testing::TestParamInfo<CoverCase> &info) { return info.param.Name; });

TEST(CoverArtTest, CoverLeavesTheSettingsOfTheMovie)
{
    TCustomTranscoder engine;
    engine.InitEngine();
    ASSERT_TRUE(engine.OpenInputFile(MkvWithCoverAttachment())) << engine.LastError;
    EXPECT_EQ(engine.SourceValues().Width, 160);
    EXPECT_EQ(engine.SourceValues().Height, 120);
}

} // namespace
