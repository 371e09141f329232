// quillon-cli --start and --end, measured on the outputs: a re-encoding profile cuts at
// the exact picture, a copy profile starts on the key frame at or before the start and
// says so, chapters and subtitles follow the cut, and impossible ranges are refused
// before anything is converted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "CliProcess.h"
#include "Discoverer.h"
#include "MediaFixtures.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using cli_testing::RunCli;
using namespace testing_support;

namespace {

constexpr double PictureTime = 1.0 / 25;

// 8 s at 25 fps, a key frame every 12 pictures (2.00 s is none), four chapters of 2 s
// and a subtitle line a second.
std::string Source()
{
    ClipSpec recipe = Mpeg4AacClip();
    recipe.Container = "matroska";
    recipe.Seconds = 8;
    recipe.Chapters = 4;
    recipe.SubtitleCodec = "subrip";
    return SharedClip("cli_trim", "mpeg4-aac-srt-chapters-8s.mkv", recipe);
}

std::string Scratch()
{
    return ScratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
}

TEST(CliTrim, ReencodingCutsToTheExactPicture)
{
    const std::string out = Scratch() + "/cut.mp4";
    const cli_testing::CliResult run =
        RunCli({"--profile", "MP4 - H.264 Video", "--start", "2", "--end", "5", "--output-file", out, Source()});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    const MediaFacts facts = InspectMedia(out);
    const StreamFacts *video = facts.Find("video");
    const StreamFacts *audio = facts.Find("audio");
    const StreamFacts *subtitle = facts.Find("subtitle");
    ASSERT_TRUE(video && audio && subtitle);
    // The source's pictures at 2.023, 2.063, ... 4.983 s: 75 of them, the first one a
    // picture after the start as in the source.
    EXPECT_EQ(video->DecodedUnits, 75);
    EXPECT_NEAR(video->StartTime, 0.023, PictureTime / 2);
    EXPECT_NEAR(facts.Duration, 3.0, PictureTime);
    EXPECT_NEAR(static_cast<double>(audio->Samples) / audio->SampleRate, 3.0, PictureTime);
    // The lines at 2, 3 and 4 s, moved to 0, 1 and 2 s; chapters 2 and 3 moved and cut.
    EXPECT_EQ(subtitle->Packets - subtitle->EmptyPackets, 3);
    ASSERT_EQ(facts.Chapters.size(), 2u);
    EXPECT_EQ(facts.Chapters[0].Title, "Chapter 2");
    EXPECT_NEAR(facts.Chapters[0].Start, 0.0, 0.001);
    EXPECT_NEAR(facts.Chapters[0].End, 2.0, 0.001);
    EXPECT_EQ(facts.Chapters[1].Title, "Chapter 3");
    EXPECT_NEAR(facts.Chapters[1].End, 3.0, 0.001);
    // The first picture is the source's picture at 2.00 s: the moving square is where
    // that picture has it.
    const Picture first = DecodePicture(out, 0), source = DecodePicture(Source(), 50),
                  before = DecodePicture(Source(), 49);
    ASSERT_GT(first.Width, 0);
    double same = 0, previous = 0;
    for (int y = 0; y < first.Height; ++y)
        for (int x = 0; x < first.Width; ++x) {
            same += std::abs(first.Luma(x, y) - source.Luma(x, y));
            previous += std::abs(first.Luma(x, y) - before.Luma(x, y));
        }
    EXPECT_LT(same, previous);
    const Discovery judged = Discover(out);
    EXPECT_TRUE(judged.Ok) << judged.Error;
    EXPECT_NEAR(judged.Duration, 3.0, PictureTime);
}

TEST(CliTrim, CopyStartsOnTheKeyFrameAtOrBeforeTheStartAndSaysSo)
{
    const std::string out = Scratch() + "/copy.mkv";
    const cli_testing::CliResult run = RunCli(
        {"--verbose", "--profile", "mkv-copy", "--start", "00:00:02.000", "--end", "0:05", "--output-file", out, Source()});
    ASSERT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_NE(run.Err.find("copied from its key frame at 1.943 s"), std::string::npos) << run.Err;
    const std::vector<PacketFacts> packets = ReadPackets(out);
    const MediaFacts facts = InspectMedia(out);
    ASSERT_TRUE(facts.Find("video"));
    const auto first = std::find_if(packets.begin(), packets.end(), [](const PacketFacts &p) { return p.Stream == 0; });
    ASSERT_NE(first, packets.end());
    EXPECT_TRUE(first->Key);
    // The source's pictures 48 (the key frame at 1.943 s) up to the last before 5 s.
    EXPECT_EQ(facts.Find("video")->Packets, 125 - 48);
    EXPECT_EQ(DecodePicture(out, 0).Y, DecodePicture(Source(), 48).Y);
    const Discovery judged = Discover(out);
    EXPECT_TRUE(judged.Ok) << judged.Error;
}

TEST(CliTrim, ImpossibleRangesAreRefusedBeforeTheRun)
{
    const std::string folder = Scratch();
    cli_testing::CliResult run = RunCli({"--start", "5", "--end", "2", "-o", folder, Source()});
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_NE(run.Err.find("the end 00:00:02.000 is not after the start 00:00:05.000"), std::string::npos) << run.Err;
    run = RunCli({"--start", "1:75", "-o", folder, Source()});
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_NE(run.Err.find("--start \"1:75\": expected seconds"), std::string::npos) << run.Err;
    run = RunCli({"--json", "--start", "20", "-o", folder, Source()});
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_NE(run.Out.find("the start 00:00:20.000 is at or past the end of the file (00:00:08.034)"), std::string::npos)
        << run.Out;
    EXPECT_TRUE(fs::is_empty(folder));
}

} // namespace
