// Copying streams keeps the input's codec tag only where the output container maps it to
// the same codec: an MPEG-TS stream type is no AVI or Matroska tag.
#include <gtest/gtest.h>

#include "Discoverer.h"
#include "TranscodeTestSupport.h"

using namespace transcode_test;

namespace {

// An MPEG-TS clip of MPEG-2 video and MP2 audio, the codecs the copies below must still report.
std::string TransportStream()
{
    testing_support::ClipSpec recipe = testing_support::Mpeg2Mp2Clip();
    recipe.Container = "mpegts";
    return testing_support::SharedClip("robust_sources_v1", "clip.ts", recipe);
}

struct CopyCase {
    const char *Name;
    const char *OutputName;
};

// Each case moves the same transport stream into a different container: AVI, Matroska and MPEG
// program stream.
const CopyCase CopyCases[] = {{"TsToAvi", "out.avi"}, {"TsToMkv", "out.mkv"}, {"TsToMpeg", "out.mpg"}};

class StreamCopyTagTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(StreamCopyTagTest, CopiedStreamsGetATagTheContainerKnows)
{
    const CopyCase &c = GetParam();
    const std::string output = Scratch(std::string("copy_tag_") + c.Name) + "/" + c.OutputName;
    // Both streams are copied, not encoded, so only the codec tags can go wrong. The checks below
    // need the codecs unchanged and the audio decodable.
    Conversion run = Convert(TransportStream(), output, {{"vcodec", "copy"}, {"acodec", "copy"}});
    ASSERT_TRUE(run.OutputOpened) << run.LastError;
    ASSERT_FALSE(run.ExceptionRaised) << run.ExceptionMessage;
    testing_support::MediaFacts facts = testing_support::InspectMedia(output);
    ASSERT_NE(facts.Find("video"), nullptr);
    ASSERT_NE(facts.Find("audio"), nullptr);
    EXPECT_EQ(facts.Find("video")->Codec, "mpeg2video");
    EXPECT_EQ(facts.Find("audio")->Codec, "mp2");
    EXPECT_GT(facts.Find("audio")->DecodedUnits, 0);
    // A second parser must also accept the file and find exactly one video and one audio stream.
    testing_support::Discovery found = testing_support::Discover(output);
    EXPECT_TRUE(found.Ok) << found.Output;
    EXPECT_EQ(found.Count("video"), 1) << found.Output;
    EXPECT_EQ(found.Count("audio"), 1) << found.Output;
}

INSTANTIATE_TEST_SUITE_P(Containers, StreamCopyTagTest, ::testing::ValuesIn(CopyCases),
                         [](const ::testing::TestParamInfo<CopyCase> &info) { return info.param.Name; });

} // namespace
