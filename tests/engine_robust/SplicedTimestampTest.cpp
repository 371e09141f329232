// Each output stream's timestamps increase strictly, also where the source's step back:
// two MPEG-TS recordings spliced with one audio frame (24 ms) of overlap.
#include <gtest/gtest.h>

#include "DamagedMedia.h"
#include "Discoverer.h"
#include "TranscodeTestSupport.h"

using namespace transcode_test;

namespace {

// Made in a folder of the case's own: the cases run as parallel processes, and each
// would otherwise clear the folder another is reading from.
std::string SplicedRecording(const std::string &CaseName)
{
    static const std::string path = [&CaseName] {
        testing_support::ClipSpec recipe = testing_support::Mpeg2Mp2Clip();
        recipe.Container = "mpegts";
        recipe.Seconds = 1.0;
        recipe.SampleRate = 48000;   // MP2 frames of 1152 samples: 24 ms
        // The first recording's last audio frame starts at 0.984 s; the second starts there.
        return damaged_media::SplicedTransportStream(Scratch("spliced_recording_" + CaseName), "spliced.ts", recipe,
                                                     0.984);
    }();
    return path;
}

struct SpliceCase {
    const char *Name;
    const char *OutputName;
    Options OutputOptions;
};

const SpliceCase SpliceCases[] = {
    {"AviXvid", "out.avi", {{"vcodec", "mpeg4"}, {"vtag", "XVID"}, {"acodec", "libmp3lame"}, {"ar", "44100"}}},
    {"Mp4", "out.mp4", {{"vcodec", "mpeg4"}, {"acodec", "aac"}, {"ar", "44100"}}},
    {"Ipod", "out.mp4", {{"vcodec", "libx264"}, {"acodec", "aac"}, {"s", "320x240"}, {"ar", "48000"}}},
};

class SplicedTimestampTest : public ::testing::TestWithParam<SpliceCase> {};

TEST_P(SplicedTimestampTest, OverlapIsAbsorbed)
{
    const SpliceCase &c = GetParam();
    const std::string output = Scratch(std::string("spliced_") + c.Name) + "/" + c.OutputName;
    Conversion run = Convert(SplicedRecording(c.Name), output, c.OutputOptions);
    ASSERT_TRUE(run.OutputOpened) << run.LastError;
    ASSERT_FALSE(run.ExceptionRaised) << run.ExceptionMessage;
    EXPECT_TRUE(run.Finished);
    testing_support::MediaFacts facts = testing_support::InspectMedia(output);
    for (const char *kind : {"video", "audio"}) {
        const testing_support::StreamFacts *stream = facts.Find(kind);
        ASSERT_NE(stream, nullptr) << kind;
        EXPECT_EQ(stream->BackwardSteps, 0) << kind;
        EXPECT_NEAR(stream->Duration, 2.0, 0.2) << kind;
    }
    testing_support::Discovery found = testing_support::Discover(output);
    EXPECT_TRUE(found.Ok) << found.Output;
}

INSTANTIATE_TEST_SUITE_P(Profiles, SplicedTimestampTest, ::testing::ValuesIn(SpliceCases),
                         [](const ::testing::TestParamInfo<SpliceCase> &info) { return info.param.Name; });

} // namespace
