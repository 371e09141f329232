// A stream copy carries every packet through unchanged: the same bytes, key flags, and
// presentation and decoding times (relative to the stream's first packet), whatever the
// source's container. Sources with B-frames are where this goes wrong: their pictures
// are stored in decoding order, and a demuxer that stores presentation times only
// (Matroska) leaves the decoding times to be worked out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "MediaApi.h"

#include "Discoverer.h"
#include "TranscodeTestSupport.h"

using namespace transcode_test;
using testing_support::ClipSpec;
using testing_support::PacketFacts;

namespace {

// H.264 with two B-frames between references, a tone and a subtitle line a second, so
// that every kind of stream a copy carries is there.
ClipSpec BFrameRecipe(const char *Container)
{
    ClipSpec recipe;
    recipe.Container = Container;
    recipe.VideoCodec = "libx264";
    recipe.BFrames = 2;
    recipe.AudioCodec = "aac";
    recipe.Seconds = 3;
    recipe.SubtitleCodec = std::string(Container) == "mp4" ? "mov_text" : "subrip";
    return recipe;
}

std::string BFrameMatroska()
{
    return testing_support::SharedClip("exact_copy_v1", "bframes.mkv", BFrameRecipe("matroska"));
}

std::string BFrameMp4()
{
    return testing_support::SharedClip("exact_copy_v1", "bframes.mp4", BFrameRecipe("mp4"));
}

std::vector<PacketFacts> StreamPackets(const std::vector<PacketFacts> &All, int Stream)
{
    std::vector<PacketFacts> packets;
    for (const PacketFacts &packet : All)
        if (packet.Stream == Stream)
            packets.push_back(packet);
    return packets;
}

// The packets of Copy's stream equal Source's one for one; the first differences are
// listed in the failure. Matroska stores no decoding times: where one side has none, the
// other's must lie at or before the presentation time. SlackMs: the rounding allowed
// where the copy's clock cannot hold the source's times (Matroska counts milliseconds).
void ExpectSamePackets(const std::vector<PacketFacts> &Source, const std::vector<PacketFacts> &Copy,
                       int64_t SlackMs = 0)
{
    ASSERT_EQ(Copy.size(), Source.size());
    std::ostringstream differences;
    int count = 0;
    for (size_t i = 0; i < Source.size(); ++i) {
        const PacketFacts &in = Source[i], &out = Copy[i];
        const bool bothDts = in.DtsMs != AV_NOPTS_VALUE && out.DtsMs != AV_NOPTS_VALUE;
        const int64_t knownDts = in.DtsMs != AV_NOPTS_VALUE ? in.DtsMs : out.DtsMs;
        const bool dtsFits = bothDts ? std::llabs(in.DtsMs - out.DtsMs) <= SlackMs
                                     : knownDts == AV_NOPTS_VALUE || knownDts <= out.PtsMs + SlackMs;
        if (std::llabs(in.PtsMs - out.PtsMs) <= SlackMs && dtsFits && in.Key == out.Key && in.Data == out.Data)
            continue;
        if (count++ < 8)
            differences << "packet " << i << ": source pts " << in.PtsMs << " dts " << in.DtsMs << " key " << in.Key
                        << ", copy pts " << out.PtsMs << " dts " << out.DtsMs << " key " << out.Key
                        << (in.Data == out.Data ? "" : ", other bytes") << "\n";
    }
    EXPECT_EQ(count, 0) << differences.str();
}

struct CopyCase {
    const char *Name;
    std::string (*Source)();
    const char *OutputName;
    const char *SubtitleCodec;   // the copy's subtitle encoder ("copy": the source's own; Matroska
                                 // holds no MP4 text)
    int64_t AudioSlackMs;        // 1 where the sound's sample clock goes into milliseconds
};

const CopyCase CopyCases[] = {
    {"MatroskaToMatroska", BFrameMatroska, "out.mkv", "copy", 0},
    {"MatroskaToMp4", BFrameMatroska, "out.mp4", "mov_text", 0},
    {"Mp4ToMatroska", BFrameMp4, "out.mkv", "subrip", 1},
    {"Mp4ToMp4", BFrameMp4, "out.mp4", "copy", 0},
};

class ExactCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(ExactCopy, EveryPacketKeepsItsTimesFlagsAndBytes)
{
    const CopyCase &c = GetParam();
    const std::string source = c.Source();
    const std::vector<PacketFacts> sourcePackets = testing_support::ReadPackets(source);
    // The fixture does what it must: pictures in decoding order, shown later.
    const std::vector<PacketFacts> sourceVideo = StreamPackets(sourcePackets, 0);
    ASSERT_GE(sourceVideo.size(), 70u);
    int reordered = 0;
    for (const PacketFacts &packet : sourceVideo)
        reordered += packet.PtsMs != packet.DtsMs;
    ASSERT_GT(reordered, 10);

    const std::string output = Scratch(std::string("exact_copy_") + c.Name) + "/" + c.OutputName;
    const Conversion run = Convert(source, output, {{"vcodec", "copy"}, {"acodec", "copy"}, {"scodec", c.SubtitleCodec}},
                                   {}, true);
    ASSERT_TRUE(run.OutputOpened) << run.LastError;
    ASSERT_FALSE(run.ExceptionRaised) << run.ExceptionMessage;
    ASSERT_TRUE(run.Finished);

    const std::vector<PacketFacts> copyPackets = testing_support::ReadPackets(output);
    {
        SCOPED_TRACE("video");
        ExpectSamePackets(sourceVideo, StreamPackets(copyPackets, 0));
    }
    {
        SCOPED_TRACE("audio");
        ExpectSamePackets(StreamPackets(sourcePackets, 1), StreamPackets(copyPackets, 1), c.AudioSlackMs);
    }
    // Subtitles keep their times, counted from the first picture's (MP4 fills the gaps
    // between lines with empty samples).
    auto cues = [](const std::vector<PacketFacts> &Packets) {
        std::vector<int64_t> times;
        int64_t zero = AV_NOPTS_VALUE;
        for (const PacketFacts &packet : Packets)
            if (packet.Stream == 0 && (zero == AV_NOPTS_VALUE || packet.TimeMs < zero))
                zero = packet.TimeMs;
        for (const PacketFacts &packet : Packets)
            if (packet.Stream == 2 && packet.Data.size() > 2)
                times.push_back(packet.TimeMs - zero);
        return times;
    };
    const std::vector<int64_t> sourceCues = cues(sourcePackets), copyCues = cues(copyPackets);
    EXPECT_EQ(sourceCues.size(), 3u);
    EXPECT_EQ(copyCues, sourceCues);

    // The sound starts with the picture as in the source, and the copy lasts as long.
    const testing_support::MediaFacts in = testing_support::InspectMedia(source);
    const testing_support::MediaFacts out = testing_support::InspectMedia(output);
    ASSERT_TRUE(out.Opened) << out.Error;
    EXPECT_EQ(out.Find("video")->BackwardSteps, 0);
    EXPECT_EQ(out.Find("video")->DecodeErrors, 0);
    EXPECT_EQ(out.Find("video")->DecodedUnits, in.Find("video")->DecodedUnits);
    EXPECT_NEAR(out.Find("audio")->StartTime - out.Find("video")->StartTime,
                in.Find("audio")->StartTime - in.Find("video")->StartTime, 0.002);
    EXPECT_NEAR(out.Duration, in.Duration, 0.03);

    const testing_support::Discovery found = testing_support::Discover(output);
    ASSERT_TRUE(found.Ok) << found.Output;
    EXPECT_EQ(found.Count("video"), 1) << found.Output;
    EXPECT_EQ(found.Count("audio"), 1) << found.Output;
    EXPECT_NEAR(found.Duration, in.Duration, 0.05) << found.Output;
}

INSTANTIATE_TEST_SUITE_P(Containers, ExactCopy, ::testing::ValuesIn(CopyCases),
                         [](const ::testing::TestParamInfo<CopyCase> &info) { return info.param.Name; });

} // namespace
