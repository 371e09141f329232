// Every profile of the drop-down, with the choices a fresh window shows for it, turns a
// short clip with moving pictures and a tone into a file that the libraries open with
// the profile's container, codecs, frame size and sample rate, and decode to its end.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>

#include "CliProcess.h"
#include "Discoverer.h"
#include "ProfileCaseName.h"
#include "MediaFixtures.h"
#include "ProfileTable.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

// The source: a size no profile picks, so that "Original Video Size" shows.
constexpr int SourceWidth = 256, SourceHeight = 144;
constexpr double SourceSeconds = 1.0;

constexpr const char *MovFamily = "mov,mp4,m4a,3gp,3g2,mj2";

struct ExpectedOutput {
    const char *Profile;
    const char *Demuxer;
    const char *VideoCodec;      // empty: no video stream
    int Width, Height;
    double FrameRate;
    const char *AudioCodec;
    int SampleRate, Channels;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ExpectedOutput &Expected, std::ostream *Out)
{
    *Out << Expected.Profile;
}

constexpr int W = SourceWidth, H = SourceHeight;

const ExpectedOutput Profiles[] = {
    {"3GP - Mobile Video Format (*.3gp)", MovFamily, "mpeg4", 176, 144, 25, "amr_nb", 8000, 1},
    {"3G2 - Mobile Video Format (*.3g2)", MovFamily, "mpeg4", 176, 144, 25, "amr_nb", 8000, 1},
    {"ASF - Advance Streaming Format (*.asf)", "asf", "msmpeg4v3", W, H, 25, "mp3", 48000, 2},
    {"AVI - Audio Video Interleave (*.avi)", "avi", "mpeg4", W, H, 25, "pcm_s16le", 48000, 2},
    {"AVI - DivX Video (*.avi)", "avi", "mpeg4", W, H, 25, "mp3", 48000, 2},
    {"AVI - XviD Video (*.avi)", "avi", "mpeg4", W, H, 25, "mp3", 48000, 2},
    {"FLV - Flash Flv Video (*.flv)", "flv", "flv1", W, H, 15, "mp3", 44100, 2},
    {"MOV - QuickTime Video (*.mov)", MovFamily, "mpeg4", W, H, 25, "aac", 44100, 2},
    {"MP4 - MPEG4 Video (*.mp4)", MovFamily, "mpeg4", W, H, 25, "aac", 44100, 2},
    {"MPEG-1 Movie (*.mpg)", "mpeg", "mpeg1video", 320, 240, 25, "mp2", 44100, 2},
    {"MPEG-2 Movie (*.mpg)", "mpeg", "mpeg2video", 320, 240, 25, "mp2", 44100, 2},
    {"RM - Real Video (*.rm)", "rm", "rv10", 320, 240, 25, "ac3", 48000, 2},
    {"SWF - Flash Swf Video (*.swf)", "swf", "flv1", W, H, 15, "mp3", 44100, 2},
    {"Super Video CD (*.mpg)", "mpeg", "mpeg2video", 480, 480, 29.97, "mp2", 44100, 2},
    {"Video CD (*.mpg)", "mpeg", "mpeg1video", 352, 240, 29.97, "mp2", 44100, 2},
    {"WMV - Windows Media Video (*.wmv)", "asf", "wmv2", 320, 240, 25, "wmav2", 48000, 2},
    {"AAC - Advance Audio Coding (*.aac)", "aac", "", 0, 0, 0, "aac", 48000, 2},
    {"M4A - Mpeg4 Audio File (*.m4a)", MovFamily, "", 0, 0, 0, "aac", 48000, 2},
    {"MP2 - Mpeg Layer2 Audio (*.mp2)", "mp3", "", 0, 0, 0, "mp2", 48000, 2},
    {"MP3 - Mpeg Layer3 Audio (*.mp3)", "mp3", "", 0, 0, 0, "mp3", 48000, 2},
    {"OGG - Ogg Vorbis Audio (*.ogg)", "ogg", "", 0, 0, 0, "vorbis", 48000, 2},
    {"RA - Real Audio (*.ra)", "rm", "", 0, 0, 0, "ac3", 48000, 2},
    {"WAV - Waveform Audio (*.wav)", "wav", "", 0, 0, 0, "pcm_s16le", 44100, 2},
    {"WMA - Windows Media Audio (*.wma)", "asf", "", 0, 0, 0, "wmav2", 48000, 2},
    {"iPhone (*.mp4)", MovFamily, "mpeg4", 480, 320, 25, "aac", 44100, 2},
    {"iPod (*.mp4)", MovFamily, "mpeg4", 320, 240, 25, "aac", 44100, 2},
    {"iPod Touch (*.mp4)", MovFamily, "mpeg4", 480, 320, 25, "aac", 44100, 2},
    {"Apple TV (*.mp4)", MovFamily, "mpeg4", 640, 480, 25, "aac", 44100, 2},
    {"Archos AV500/GMini402 (*.avi)", "avi", "mpeg4", 480, 272, 25, "mp3", 48000, 2},
    {"Archos AV700 (*.avi)", "avi", "mpeg4", 720, 480, 25, "mp3", 48000, 2},
    {"BlackBerry MPEG-4 Video (*.mp4)", MovFamily, "mpeg4", 320, 240, 24, "aac", 44100, 2},
    {"BlackBerry AVI Video (*.avi)", "avi", "h263", 176, 144, 24, "mp3", 44100, 2},
    {"BlackBerry 3GP Video (*.3gp)", MovFamily, "mpeg4", 176, 144, 15, "amr_nb", 8000, 1},
    {"Creative Zen Vision (*.avi)", "avi", "mpeg4", 640, 480, 25, "mp3", 48000, 2},
    {"iRiver PMP100 (*.avi)", "avi", "mpeg4", 640, 480, 25, "mp3", 48000, 2},
    {"PSP Video (*.mp4)", MovFamily, "mpeg4", 368, 208, 29.97, "aac", 24000, 2},
    {"PS3 Video (*.mp4)", MovFamily, "h264", 720, 480, 29.97, "aac", 44100, 2},
    {"Xbox360 MPEG4 Video (*.mp4)", MovFamily, "mpeg4", W, H, 25, "aac", 44100, 2},
    {"Xbox360 WMV Video (*.wmv)", "asf", "wmv2", 320, 240, 25, "wmav2", 48000, 2},
    {"Xbox360 AVI Video (*.avi)", "avi", "mpeg4", W, H, 25, "pcm_s16le", 48000, 2},
    {"Xbox360 MPEG2 Video (*.mpg)", "mpeg", "mpeg2video", 320, 240, 25, "mp2", 44100, 2},
    {"Zune Mpeg4 Video (*.mp4)", MovFamily, "mpeg4", 320, 240, 29.97, "aac", 44100, 2},
    {"Zune WMV Windows Media Video (*.wmv)", "asf", "wmv2", 320, 240, 25, "wmav2", 48000, 2},
};

// Where the codec name cannot tell which encoder a profile chose (the XviD profile's
// MPEG-4 comes from the Xvid library, not the libraries' own MPEG-4 encoder), the
// encoder's signature in the file does.
struct EncoderMark {
    const char *Profile;
    const char *Mark;
};
const EncoderMark EncoderMarks[] = {
    {"AVI - XviD Video (*.avi)", "XviD"},
    {"PS3 Video (*.mp4)", "x264"},
};

// GStreamer has no demuxer for Flash movies: those outputs are judged by the libraries only.
const std::set<std::string> UnreadByDiscoverer = {"SWF - Flash Swf Video (*.swf)"};

bool FileContains(const std::string &Path, const std::string &Text)
{
    std::ifstream file(Path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return bytes.find(Text) != std::string::npos;
}

// One clip for all the test processes that ctest runs, in parallel or not.
std::string SourceClip()
{
    ClipSpec recipe = Mpeg4Mp3Clip();
    recipe.Container = "avi";
    recipe.Width = SourceWidth;
    recipe.Height = SourceHeight;
    recipe.Seconds = SourceSeconds;
    // Named after its size and length, so that a clip of an older build is never reused.
    return SharedClip("profiles_source", "source-" + std::to_string(SourceWidth) + "x" + std::to_string(SourceHeight) +
                                             "-" + std::to_string(static_cast<int>(SourceSeconds * 1000)) + "ms.avi",
                      recipe);
}

std::string TestName(const ::testing::TestParamInfo<ExpectedOutput> &Info)
{
    return cli_testing::ProfileCaseName(Info.param.Profile);
}

class ProfileConversion : public ::testing::TestWithParam<ExpectedOutput> {};

TEST_P(ProfileConversion, DefaultChoicesGiveAPlayableFile)
{
    const ExpectedOutput &expected = GetParam();
    const std::string source = SourceClip();
    const std::string folder = ScratchFolder("profile_" + TestName({expected, 0}));

    const cli_testing::CliResult run =
        cli_testing::RunCli({"--json", "--profile", expected.Profile, "-o", folder, source});
    const std::vector<std::string> lines = run.OutLines();
    ASSERT_FALSE(lines.empty()) << run.Err;
    const std::string &end = lines.back();
    ASSERT_EQ(cli_testing::JsonField(end, "status"), "Done") << end << "\n" << run.Err;
    EXPECT_EQ(run.ExitStatus, 0);
    const std::string output = cli_testing::JsonField(end, "output");
    const std::string extension = std::string(FindProfile(expected.Profile)->Extension);
    std::string wanted = "." + extension;
    for (char &c : wanted)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(fs::path(output), fs::path(folder) / (fs::path(source).stem().string() + wanted));

    for (const EncoderMark &mark : EncoderMarks)
        if (expected.Profile == std::string_view(mark.Profile)) {
            EXPECT_TRUE(FileContains(output, mark.Mark)) << "encoded by " << mark.Mark;
        }

    const MediaFacts facts = InspectMedia(output);
    ASSERT_TRUE(facts.Opened) << facts.Error;
    EXPECT_EQ(facts.Format, expected.Demuxer);

    const StreamFacts *video = facts.Find("video");
    if (*expected.VideoCodec) {
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->Codec, expected.VideoCodec);
        EXPECT_EQ(video->Width, expected.Width);
        EXPECT_EQ(video->Height, expected.Height);
        EXPECT_EQ(video->DecodeErrors, 0);
        // Every picture decodes, at the profile's frame rate.
        EXPECT_NEAR(video->DecodedUnits, SourceSeconds * expected.FrameRate, 0.25 * expected.FrameRate)
            << "pictures decoded";
    } else {
        EXPECT_EQ(video, nullptr) << "an audio profile keeps no video";
    }

    const StreamFacts *audio = facts.Find("audio");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->Codec, expected.AudioCodec);
    EXPECT_EQ(audio->SampleRate, expected.SampleRate);
    EXPECT_EQ(audio->Channels, expected.Channels);
    EXPECT_EQ(audio->DecodeErrors, 0);
    EXPECT_GT(audio->Samples, 0.85 * SourceSeconds * expected.SampleRate) << "audio decoded to the end";

    // A parser that shares no code with the libraries finds the same streams.
    if (UnreadByDiscoverer.count(expected.Profile))
        return;
    const Discovery found = Discover(output);
    ASSERT_TRUE(found.Ok) << found.Error << "\n" << found.Output;
    EXPECT_EQ(found.Count("video"), *expected.VideoCodec ? 1 : 0) << found.Output;
    EXPECT_EQ(found.Count("audio"), 1) << found.Output;
    if (const DiscoveredStream *shown = found.Find("video")) {
        EXPECT_EQ(shown->Width, expected.Width);
        EXPECT_EQ(shown->Height, expected.Height);
    }
    EXPECT_NEAR(found.Duration, SourceSeconds, 0.3) << found.Output;
}

INSTANTIATE_TEST_SUITE_P(OfferedProfiles, ProfileConversion, ::testing::ValuesIn(Profiles), TestName);

// The table above is the list of the drop-down: no profile is left out or named twice.
TEST(ProfileTableOfTheTest, NamesEveryOfferedProfileOnce)
{
    std::multiset<std::string> offered, tested;
    for (std::string_view item : OutputFormatItems())
        if (!IsOutputFormatSeparator(item))
            offered.emplace(item);
    for (const ExpectedOutput &row : Profiles)
        tested.emplace(row.Profile);
    EXPECT_EQ(tested, offered);
}

} // namespace
