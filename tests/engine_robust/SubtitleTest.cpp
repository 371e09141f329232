// Subtitles convert where the output takes their kind (text to text) and are left out with
// a notice where it does not, instead of failing the conversion.
#include <gtest/gtest.h>

#include "Discoverer.h"
#include "TranscodeTestSupport.h"

using namespace transcode_test;

namespace {

// An MPEG-4 and MP3 clip in Matroska with SubRip text subtitles. The notice checked below names
// input stream #0.2, the subtitle track.
std::string MovieWithSubtitles()
{
    testing_support::ClipSpec recipe = testing_support::Mpeg4Mp3Clip();
    recipe.Container = "matroska";
    recipe.SubtitleCodec = "subrip";
    return testing_support::SharedClip("robust_sources_v1", "subtitled.mkv", recipe);
}

struct SubtitleCase {
    const char *Name;
    const char *OutputName;
    Options OutputOptions;
    const char *SubtitleCodec;   // nullptr: the output gets none
    bool Notice;                 // the subtitles were wanted but cannot go in
};

const Options Mpeg4Aac = {{"vcodec", "mpeg4"}, {"acodec", "aac"}};
// Copies Base and appends one option, leaving Mpeg4Aac unchanged for the other cases.
Options With(Options Base, const std::string &Name, const std::string &Value)
{
    Base.emplace_back(Name, Value);
    return Base;
}

// Two cases keep text as text: MP4 timed text, and Matroska with no subtitle codec named, which
// the table expects as ASS. One copies SubRip into Matroska. DVB subtitles and MP4 with copied
// SubRip leave the track out with a notice. MP4 with no subtitle codec named gets no subtitles and
// no notice.
const SubtitleCase SubtitleCases[] = {
    {"Mp4TimedText", "out.mp4", With(Mpeg4Aac, "scodec", "mov_text"), "mov_text", false},
    {"MatroskaAss", "out.mkv", Mpeg4Aac, "ass", false},
    {"MatroskaCopy", "out.mkv", With(Mpeg4Aac, "scodec", "copy"), "subrip", false},
    {"TextToBitmaps", "out.ts", {{"vcodec", "mpeg2video"}, {"acodec", "mp2"}, {"scodec", "dvbsub"}}, nullptr, true},
    {"Mp4CannotCarrySubrip", "out.mp4", With(Mpeg4Aac, "scodec", "copy"), nullptr, true},
    {"Mp4WantsNoneByItself", "out.mp4", Mpeg4Aac, nullptr, false},
};

class SubtitleTest : public ::testing::TestWithParam<SubtitleCase> {};

TEST_P(SubtitleTest, ConvertedOrLeftOutWithANotice)
{
    const SubtitleCase &c = GetParam();
    const std::string output = Scratch(std::string("subtitles_") + c.Name) + "/" + c.OutputName;
    Conversion run = Convert(MovieWithSubtitles(), output, c.OutputOptions);
    ASSERT_TRUE(run.OutputOpened) << run.LastError;
    ASSERT_FALSE(run.ExceptionRaised) << run.ExceptionMessage;
    EXPECT_TRUE(run.Finished);
    testing_support::MediaFacts facts = testing_support::InspectMedia(output);
    ASSERT_NE(facts.Find("video"), nullptr);
    ASSERT_NE(facts.Find("audio"), nullptr);
    const testing_support::StreamFacts *subtitles = facts.Find("subtitle");
    bool noticed = false;
    // rfind with position 0 only matches at the start, so this is a starts-with test; any one
    // matching log line sets noticed.
    for (const auto &line : run.Log)
        noticed = noticed || line.second.rfind("Subtitles of input stream #0.2 left out: ", 0) == 0;
    EXPECT_EQ(noticed, c.Notice);
    // A null SubtitleCodec means the output must have no subtitle stream at all.
    if (c.SubtitleCodec) {
        ASSERT_NE(subtitles, nullptr);
        EXPECT_EQ(subtitles->Codec, c.SubtitleCodec);
        EXPECT_GE(subtitles->Packets, 2);   // MP4 adds empty samples between the lines
    } else {
        EXPECT_EQ(subtitles, nullptr);
    }
    // Whatever the case, the independent parser must still read the output.
    EXPECT_TRUE(testing_support::Discover(output).Ok);
}

INSTANTIATE_TEST_SUITE_P(Outputs, SubtitleTest, ::testing::ValuesIn(SubtitleCases),
                         [](const ::testing::TestParamInfo<SubtitleCase> &info) { return info.param.Name; });

} // namespace
