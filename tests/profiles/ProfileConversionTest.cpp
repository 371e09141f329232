// Every profile of the drop-down, with the choices a fresh window shows for it, turns a
// short clip with moving pictures and a tone into a file that the libraries open with
// the profile's container, codecs, frame size and sample rate, and decode to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>

#include "CliProcess.h"
#include "Discoverer.h"
#include "ProfileCaseName.h"
#include "MediaFixtures.h"
#include "MediaApi.h"
#include "ProfileTable.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

// The source: a size no profile picks, so that "Original Video Size" shows.
constexpr int SourceWidth = 256, SourceHeight = 144;
// One second of source; the expected picture and sample counts below scale with it.
constexpr double SourceSeconds = 1.0;

// Demuxer names as the libraries report them for the MP4 and Matroska families; the inspected
// format must equal the whole comma-separated name.
constexpr const char *MovFamily = "mov,mp4,m4a,3gp,3g2,mj2";
constexpr const char *MatroskaFamily = "matroska,webm";

// The streams a profile's default conversion must give. Audio-only rows leave VideoCodec empty and
// Width, Height and FrameRate zero.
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

// Short names, so that rows keeping the source's size read W, H; rows with other numbers scale to
// that size.
constexpr int W = SourceWidth, H = SourceHeight;

// One row per profile of the drop-down. Each name must match the offered item exactly, because it
// is passed to --profile and to FindProfile.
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
    // Today's formats keep the source's size, rate, sample rate and channels; Opus codes
    // 48 kHz only; the copy profiles keep the source's own codecs.
    {"MP4 - H.264 Video (*.mp4)", MovFamily, "h264", W, H, 25, "aac", 44100, 2},
    {"MP4 - H.265/HEVC Video (*.mp4)", MovFamily, "hevc", W, H, 25, "aac", 44100, 2},
    {"MKV - Matroska H.264 Video (*.mkv)", MatroskaFamily, "h264", W, H, 25, "aac", 44100, 2},
    {"WebM - VP9 Video (*.webm)", MatroskaFamily, "vp9", W, H, 25, "opus", 48000, 2},
    {"MKV - AV1 Video (*.mkv)", MatroskaFamily, "av1", W, H, 25, "opus", 48000, 2},
    {"MKV - Copy All Streams (*.mkv)", MatroskaFamily, "mpeg4", W, H, 25, "mp3", 44100, 2},
    {"MP4 - Copy Streams (*.mp4)", MovFamily, "mpeg4", W, H, 25, "mp3", 44100, 2},
    {"FLAC - Free Lossless Audio (*.flac)", "flac", "", 0, 0, 0, "flac", 44100, 2},
    {"Opus Audio (*.opus)", "ogg", "", 0, 0, 0, "opus", 48000, 2},
    {"M4A - Apple Lossless (*.m4a)", MovFamily, "", 0, 0, 0, "alac", 44100, 2},
};

// Where the codec name cannot tell which encoder a profile chose (the XviD profile's
// MPEG-4 comes from the Xvid library, not the libraries' own MPEG-4 encoder), the
// encoder's signature in the file does.
struct EncoderMark {
    const char *Profile;
    const char *Mark;
};
// The check searches the output's bytes for the name, so a profile matches only if its encoder
// wrote that text into the file.
const EncoderMark EncoderMarks[] = {
    {"AVI - XviD Video (*.avi)", "XviD"},
    {"PS3 Video (*.mp4)", "x264"},
    {"MP4 - H.264 Video (*.mp4)", "x264"},
    {"MKV - Matroska H.264 Video (*.mkv)", "x264"},
    {"MP4 - H.265/HEVC Video (*.mp4)", "x265"},
};

// GStreamer has no demuxer for Flash movies: those outputs are judged by the libraries only.
const std::set<std::string> UnreadByDiscoverer = {"SWF - Flash Swf Video (*.swf)"};

// Reads the whole file as bytes; an unreadable path gives an empty string and so false.
bool FileContains(const std::string &Path, const std::string &Text)
{
    std::ifstream file(Path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return bytes.find(Text) != std::string::npos;
}

// One clip for all the test processes that ctest runs, in parallel or not.
std::string SourceClip()
{
    // Starts from the clip maker's MPEG-4 and MP3 recipe and changes only the container, size and
    // length.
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

// Test names and scratch folders both come from the profile name through ProfileCaseName.
std::string TestName(const ::testing::TestParamInfo<ExpectedOutput> &Info)
{
    return cli_testing::ProfileCaseName(Info.param.Profile);
}

class ProfileConversion : public ::testing::TestWithParam<ExpectedOutput> {};

TEST_P(ProfileConversion, DefaultChoicesGiveAPlayableFile)
{
    const ExpectedOutput &expected = GetParam();
    const std::string source = SourceClip();
    // A TestParamInfo with index 0 is built only to reuse TestName, so each profile writes into
    // its own folder.
    const std::string folder = ScratchFolder("profile_" + TestName({expected, 0}));

    const cli_testing::CliResult run =
        cli_testing::RunCli({"--json", "--profile", expected.Profile, "-o", folder, source});
    const std::vector<std::string> lines = run.OutLines();
    ASSERT_FALSE(lines.empty()) << run.Err;
    const std::string &end = lines.back();
    ASSERT_EQ(cli_testing::JsonField(end, "status"), "Done") << end << "\n" << run.Err;
    EXPECT_EQ(run.ExitStatus, 0);
    const std::string output = cli_testing::JsonField(end, "output");
    // The extension comes from the profile table and is lowered, so a table entry in capitals
    // still expects a lower-case suffix.
    const std::string extension = std::string(FindProfile(expected.Profile)->Extension);
    std::string wanted = "." + extension;
    for (char &c : wanted)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The output keeps the source's stem: source-256x144-1000ms.avi under an MP4 profile must land
    // at folder/source-256x144-1000ms.mp4.
    EXPECT_EQ(fs::path(output), fs::path(folder) / (fs::path(source).stem().string() + wanted));

    // Only profiles listed in EncoderMarks are checked for a signature; for the others the loop
    // matches nothing.
    for (const EncoderMark &mark : EncoderMarks)
        if (expected.Profile == std::string_view(mark.Profile)) {
            EXPECT_TRUE(FileContains(output, mark.Mark)) << "encoded by " << mark.Mark;
        }

    const MediaFacts facts = InspectMedia(output);
    ASSERT_TRUE(facts.Opened) << facts.Error;
    EXPECT_EQ(facts.Format, expected.Demuxer);

    const StreamFacts *video = facts.Find("video");
    // An empty VideoCodec string marks an audio profile.
    if (*expected.VideoCodec) {
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->Codec, expected.VideoCodec);
        EXPECT_EQ(video->Width, expected.Width);
        EXPECT_EQ(video->Height, expected.Height);
        // The picture count checked next allows a quarter second of slack: at 29.97 fps that is
        // 29.97 ± 7.49 pictures, at 15 fps 15 ± 3.75.
        EXPECT_EQ(video->DecodeErrors, 0);
        // Every picture decodes, at the profile's frame rate.
        EXPECT_NEAR(video->DecodedUnits, SourceSeconds * expected.FrameRate, 0.25 * expected.FrameRate)
            << "pictures decoded";
    } else {
        EXPECT_EQ(video, nullptr) << "an audio profile keeps no video";
    }

    // Video and audio profiles alike must give an audio stream.
    const StreamFacts *audio = facts.Find("audio");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->Codec, expected.AudioCodec);
    EXPECT_EQ(audio->SampleRate, expected.SampleRate);
    EXPECT_EQ(audio->Channels, expected.Channels);
    EXPECT_EQ(audio->DecodeErrors, 0);
    // At 44100 Hz at least 37485 samples must decode, 85 percent of the second, so a cut-off tail
    // fails.
    EXPECT_GT(audio->Samples, 0.85 * SourceSeconds * expected.SampleRate) << "audio decoded to the end";

    // A parser that shares no code with the libraries finds the same streams.
    if (UnreadByDiscoverer.count(expected.Profile))
        return;
    // Profiles in UnreadByDiscoverer return just before this, after all the checks above have run.
    const Discovery found = Discover(output);
    ASSERT_TRUE(found.Ok) << found.Error << "\n" << found.Output;
    // Exactly one video stream for a video profile and none for an audio one, and one audio stream
    // either way.
    EXPECT_EQ(found.Count("video"), *expected.VideoCodec ? 1 : 0) << found.Output;
    EXPECT_EQ(found.Count("audio"), 1) << found.Output;
    if (const DiscoveredStream *shown = found.Find("video")) {
        EXPECT_EQ(shown->Width, expected.Width);
        EXPECT_EQ(shown->Height, expected.Height);
    }
    // The discoverer's duration must lie within 0.3 s of the one-second source.
    EXPECT_NEAR(found.Duration, SourceSeconds, 0.3) << found.Output;
}

INSTANTIATE_TEST_SUITE_P(OfferedProfiles, ProfileConversion, ::testing::ValuesIn(Profiles), TestName);

// The table above is the list of the drop-down: no profile is left out or named twice.
TEST(ProfileTableOfTheTest, NamesEveryOfferedProfileOnce)
{
    // Multisets keep repeats, so a name that appears a different number of times in the table than
    // in the drop-down makes them unequal. Separator items are not profiles and are skipped.
    std::multiset<std::string> offered, tested;
    for (std::string_view item : OutputFormatItems())
        if (!IsOutputFormatSeparator(item))
            offered.emplace(item);
    for (const ExpectedOutput &row : Profiles)
        tested.emplace(row.Profile);
    EXPECT_EQ(tested, offered);
}

// ---- today's formats: what their default conversion alone does not show

// Converts Source with the profile and further choices into Folder; the output, or empty
// (with the failure reported) when the conversion did not end "Done".
std::string Convert(const std::string &Source, const std::string &Folder, const std::string &Profile,
                    std::vector<std::string> Choices = {})
{
    // --overwrite lets several conversions in one test write the same output name into one folder.
    std::vector<std::string> arguments{"--json", "--overwrite", "--profile", Profile, "-o", Folder};
    arguments.insert(arguments.end(), Choices.begin(), Choices.end());
    arguments.push_back(Source);
    const cli_testing::CliResult run = cli_testing::RunCli(arguments);
    const std::vector<std::string> lines = run.OutLines();
    // A missing or non-Done end line is recorded as a non-fatal failure, and the empty result lets
    // callers stop with ASSERT_FALSE.
    if (lines.empty() || cli_testing::JsonField(lines.back(), "status") != "Done") {
        ADD_FAILURE() << Profile << ": " << (lines.empty() ? "" : lines.back()) << "\n" << run.Err;
        return std::string();
    }
    return cli_testing::JsonField(lines.back(), "output");
}

// Reads the whole file, as FileContains does, but returns the bytes; an unreadable path gives an
// empty string.
std::string FileBytes(const std::string &Path)
{
    std::ifstream file(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Every video profile keeps the sound where it was against the pictures: the time from a
// white flash to a beep that the source has at the same moment, measured on the decoded
// pictures and samples, stays within 20 ms of the source's. The flash comes at one
// second, a time every profile's frame rate has a picture at.
std::string SyncClip()
{
    // Two seconds long, so the flash at one second has pictures and sound on both sides.
    ClipSpec recipe = Mpeg4Mp3Clip();
    recipe.Container = "matroska";
    recipe.Width = SourceWidth;
    recipe.Height = SourceHeight;
    recipe.Seconds = 2;
    recipe.FlashAndBeep = true;
    return SharedClip("profiles_source", "flash-beep-256x144-2000ms.mkv", recipe);
}

class AudioVideoSync : public ::testing::TestWithParam<ExpectedOutput> {};

TEST_P(AudioVideoSync, SoundKeepsItsPlaceAgainstThePictures)
{
    const ExpectedOutput &expected = GetParam();
    // The source is measured too, so the output is compared with the source's own offset and not
    // with an assumed zero.
    const FlashAndBeepTimes source = MeasureFlashAndBeep(SyncClip());
    ASSERT_TRUE(source.Found);
    const std::string output = Convert(SyncClip(), ScratchFolder("sync_" + cli_testing::ProfileCaseName(expected.Profile)),
                                       expected.Profile);
    ASSERT_FALSE(output.empty());
    const FlashAndBeepTimes converted = MeasureFlashAndBeep(output);
    ASSERT_TRUE(converted.Found);
    // For example, a source offset of 0.000 s passes with 0.015 s in the output and fails with
    // 0.025 s.
    EXPECT_NEAR(converted.Offset(), source.Offset(), 0.020)
        << "flash " << converted.Flash << " s, beep " << converted.Beep << " s; the source's flash " << source.Flash
        << " s, beep " << source.Beep << " s";
}

std::vector<ExpectedOutput> VideoProfiles()
{
    // Only rows with a video codec; an audio profile has no flash to measure.
    std::vector<ExpectedOutput> profiles;
    for (const ExpectedOutput &profile : Profiles)
        if (*profile.VideoCodec)
            profiles.push_back(profile);
    return profiles;
}

INSTANTIATE_TEST_SUITE_P(VideoProfiles, AudioVideoSync, ::testing::ValuesIn(VideoProfiles()), TestName);

TEST(TodaysFormats, Mp4PutsItsIndexFirstAndHevcCarriesTheAppleTag)
{
    const std::string folder = ScratchFolder("todays_mp4");
    for (const char *profile : {"MP4 - H.264 Video (*.mp4)", "MP4 - H.265/HEVC Video (*.mp4)",
                                "MP4 - Copy Streams (*.mp4)"}) {
        SCOPED_TRACE(profile);
        // All three profiles write source-256x144-1000ms.mp4 into one folder, each replacing the
        // last, which Convert's --overwrite allows.
        const std::string output = Convert(SourceClip(), folder, profile);
        ASSERT_FALSE(output.empty());
        const std::string bytes = FileBytes(output);
        // The index ("moov") before the pictures ("mdat"): the file plays while it downloads.
        ASSERT_NE(bytes.find("moov"), std::string::npos);
        // The first "moov" must come before the first "mdat" in the bytes.
        EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));
    }
    // HEVC is converted again because the file in the folder now holds the copy profile's output.
    const std::string hevc = Convert(SourceClip(), folder, "MP4 - H.265/HEVC Video (*.mp4)");
    const Discovery found = Discover(hevc);
    ASSERT_TRUE(found.Ok) << found.Error;
    ASSERT_NE(found.Find("video"), nullptr) << found.Output;
    // Apple players expect the hvc1 tag, which the caps show as stream-format=(string)hvc1.
    EXPECT_NE(found.Find("video")->Caps.find("stream-format=(string)hvc1"), std::string::npos)
        << found.Find("video")->Caps;
}

// The rate is kept as a fraction, so 29.97 fps is exactly 30000/1001.
struct FittedCase {
    const char *Profile;
    std::vector<std::string> Choices;
    int Width, Height;
    int RateNum, RateDen;
};

// 704 x 396 is larger than 360p and has the same 16:9 shape, so it fits 640 x 360 exactly (704 ×
// 360 / 396 = 640).
std::string LargeClip()
{
    ClipSpec recipe = Mpeg4Mp3Clip();
    recipe.Width = 704;
    recipe.Height = 396;
    recipe.Seconds = 0.5;
    return SharedClip("profiles_source", "large-704x396-500ms.avi", recipe);
}

TEST(TodaysFormats, SizeAndRateItemsShapeThePictures)
{
    const std::string folder = ScratchFolder("todays_fitted");
    // The source is 256 x 144 at 25 fps: a size item is the largest box, so it keeps its
    // size; the larger source is fitted into the box.
    const FittedCase cases[] = {
        {"MP4 - H.264 Video (*.mp4)", {"--size", "360p"}, W, H, 25, 1},
        {"WebM - VP9 Video (*.webm)", {"--size", "480p", "--frame-rate", "29.97 fps"}, W, H, 30000, 1001},
        {"MKV - AV1 Video (*.mkv)", {"--frame-rate", "50 fps"}, W, H, 50, 1},
        {"MP4 - H.264 Video (*.mp4)", {"--size", "360p"}, 640, 360, 25, 1},
    };
    for (const FittedCase &sample : cases) {
        SCOPED_TRACE(sample.Profile);
        // Only the fourth case uses the large clip, picked out by its address in the array.
        const bool large = &sample == &cases[3];
        const double seconds = large ? 0.5 : SourceSeconds;
        const std::string output = Convert(large ? LargeClip() : SourceClip(), folder, sample.Profile, sample.Choices);
        ASSERT_FALSE(output.empty());
        const MediaFacts facts = InspectMedia(output);
        const StreamFacts *video = facts.Find("video");
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->Width, sample.Width);
        EXPECT_EQ(video->Height, sample.Height);
        EXPECT_EQ(video->DecodeErrors, 0);
        // The picture count must be within 2 of seconds × rate: 1 × 30000 / 1001 ≈ 29.97, or 0.5 ×
        // 25 = 12.5.
        EXPECT_NEAR(video->DecodedUnits, seconds * sample.RateNum / sample.RateDen, 2);
        const Discovery found = Discover(output);
        ASSERT_TRUE(found.Ok) << found.Error;
        const DiscoveredStream *shown = found.Find("video");
        ASSERT_NE(shown, nullptr) << found.Output;
        EXPECT_EQ(shown->Width, sample.Width);
        EXPECT_EQ(shown->Height, sample.Height);
        // The fractions are cross-multiplied in 64 bits, so equal rates written with other terms
        // match without floating point, for example 60000/2002 against 30000/1001.
        EXPECT_EQ(int64_t{shown->RateNum} * sample.RateDen, int64_t{sample.RateNum} * shown->RateDen)
            << shown->RateNum << "/" << shown->RateDen;
    }
}

// A 10-bit source stays 10-bit where the codec is meant for it (H.265, VP9, AV1) and
// becomes 8-bit for H.264, which most players decode in 8 bits only.
struct DepthCase {
    // A profile and the pixel format and luma bit depth its output must have.
    const char *Profile;
    const char *PixelFormat;
    int Bits;
};

void PrintTo(const DepthCase &Case, std::ostream *Out)
{
    *Out << Case.Profile;
}

// Lossless FFV1 video at 10 bits and FLAC audio in Matroska, so the source itself holds all ten
// bits.
std::string TenBitClip()
{
    ClipSpec recipe;
    recipe.Container = "matroska";
    recipe.VideoCodec = "ffv1";
    recipe.PixelFormat = "yuv420p10le";
    recipe.AudioCodec = "flac";
    recipe.Width = SourceWidth;
    recipe.Height = SourceHeight;
    recipe.Seconds = SourceSeconds;
    return SharedClip("profiles_source", "tenbit-ffv1-256x144-1000ms.mkv", recipe);
}

class TenBitSource : public ::testing::TestWithParam<DepthCase> {};

TEST_P(TenBitSource, KeepsTenBitsOnlyWhereTheCodecIsMeantForThem)
{
    const DepthCase &expected = GetParam();
    const std::string output =
        Convert(TenBitClip(), ScratchFolder("todays_depth_" + cli_testing::ProfileCaseName(expected.Profile)),
                expected.Profile);
    ASSERT_FALSE(output.empty());
    const MediaFacts facts = InspectMedia(output);
    const StreamFacts *video = facts.Find("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->PixelFormat, expected.PixelFormat);
    EXPECT_EQ(video->DecodeErrors, 0);
    // 25 ± 2 pictures: the check assumes this clip runs at 25 pictures per second.
    EXPECT_NEAR(video->DecodedUnits, SourceSeconds * 25, 2);
    const Discovery found = Discover(output);
    ASSERT_TRUE(found.Ok) << found.Error;
    ASSERT_NE(found.Find("video"), nullptr) << found.Output;
    // The discoverer's caps must show the same depth, for example "bit-depth-luma=(uint)10".
    EXPECT_NE(found.Find("video")->Caps.find("bit-depth-luma=(uint)" + std::to_string(expected.Bits)),
              std::string::npos)
        << found.Find("video")->Caps;
}

INSTANTIATE_TEST_SUITE_P(Profiles, TenBitSource,
                         ::testing::Values(DepthCase{"MP4 - H.264 Video (*.mp4)", "yuv420p", 8},
                                           DepthCase{"MP4 - H.265/HEVC Video (*.mp4)", "yuv420p10le", 10},
                                           DepthCase{"WebM - VP9 Video (*.webm)", "yuv420p10le", 10},
                                           DepthCase{"MKV - AV1 Video (*.mkv)", "yuv420p10le", 10}),
                         [](const ::testing::TestParamInfo<DepthCase> &Info) {
                             return cli_testing::ProfileCaseName(Info.param.Profile);
                         });

// A Matroska source of the test's size and length, with the clip maker's pictures and tone.
ClipSpec MatroskaSource()
{
    // Returns the recipe, not a clip, so callers can add subtitles, tracks or timing and name the
    // shared clip themselves.
    ClipSpec recipe = Mpeg4Mp3Clip();
    recipe.Container = "matroska";
    recipe.Width = SourceWidth;
    recipe.Height = SourceHeight;
    recipe.Seconds = SourceSeconds;
    return recipe;
}

// Matroska copies the subtitles as they are; MP4 and WebM get them in their own text
// formats.
TEST(TodaysFormats, SubtitlesAreCopiedIntoMatroskaAndConvertedElsewhere)
{
    ClipSpec recipe = MatroskaSource();
    recipe.SubtitleCodec = "subrip";
    const std::string source = SharedClip("profiles_source", "subtitled-256x144-1000ms.mkv", recipe);
    const MediaFacts sourceFacts = InspectMedia(source);
    ASSERT_NE(sourceFacts.Find("subtitle"), nullptr);
    // The number of subtitle packets in the source, which each output must match.
    const int sourceCues = sourceFacts.Find("subtitle")->Packets;
    const std::string folder = ScratchFolder("todays_subtitles");
    const std::pair<const char *, const char *> cases[] = {
        {"MKV - Matroska H.264 Video (*.mkv)", "subrip"}, {"MKV - AV1 Video (*.mkv)", "subrip"},
        {"MKV - Copy All Streams (*.mkv)", "subrip"},     {"MP4 - H.264 Video (*.mp4)", "mov_text"},
        {"MP4 - Copy Streams (*.mp4)", "mov_text"},       {"WebM - VP9 Video (*.webm)", "webvtt"}};
    for (const auto &[profile, codec] : cases) {
        SCOPED_TRACE(profile);
        const std::string output = Convert(source, folder, profile);
        ASSERT_FALSE(output.empty());
        const MediaFacts facts = InspectMedia(output);
        ASSERT_TRUE(facts.Opened) << facts.Error;
        EXPECT_NE(facts.Find("video"), nullptr);
        EXPECT_NE(facts.Find("audio"), nullptr);
        const StreamFacts *subtitle = facts.Find("subtitle");
        ASSERT_NE(subtitle, nullptr);
        EXPECT_EQ(subtitle->Codec, codec);
        // Empty packets are left out of the count, so an output that holds extra empty cues still
        // matches the source's cues.
        EXPECT_EQ(subtitle->Packets - subtitle->EmptyPackets, sourceCues);
        const Discovery found = Discover(output);
        ASSERT_TRUE(found.Ok) << found.Error;
        // The discoverer calls the kind "subtitles" where the inspector says "subtitle".
        EXPECT_EQ(found.Count("subtitles"), 1) << found.Output;
    }
}

TEST(TodaysFormats, AudioFormatsKeepTheTags)
{
    // A tone-only FLAC clip in Matroska that carries a title and an artist.
    ClipSpec recipe = ToneOnlyClip();
    recipe.Container = "matroska";
    recipe.AudioCodec = "flac";
    recipe.Seconds = SourceSeconds;
    recipe.Title = "Quillon Tone";
    recipe.Artist = "Test Bench";
    const std::string source = SharedClip("profiles_source", "tagged-tone-1000ms.mka", recipe);
    const std::string folder = ScratchFolder("todays_tags");
    // The list includes a video profile that is given this audio-only source.
    for (const char *profile : {"FLAC - Free Lossless Audio (*.flac)", "Opus Audio (*.opus)",
                                "M4A - Apple Lossless (*.m4a)", "MKV - Matroska H.264 Video (*.mkv)"}) {
        SCOPED_TRACE(profile);
        const std::string output = Convert(source, folder, profile);
        ASSERT_FALSE(output.empty());
        const Discovery found = Discover(output);
        ASSERT_TRUE(found.Ok) << found.Error;
        // The tags are looked for anywhere in the discoverer's printed output.
        EXPECT_NE(found.Output.find("Quillon Tone"), std::string::npos) << found.Output;
        EXPECT_NE(found.Output.find("Test Bench"), std::string::npos) << found.Output;
    }
}

// A film with two dubbed audio tracks, French subtitles and three chapters.
std::string TrackedClip()
{
    // 1.5 s long, with two tagged audio tracks, one subtitle track tagged as French, three
    // chapters and a title.
    ClipSpec recipe = MatroskaSource();
    recipe.Seconds = 1.5;
    recipe.SubtitleCodec = "subrip";
    recipe.AudioTracks = {{"eng", "English"}, {"deu", "Deutsch"}};
    recipe.SubtitleTags = {"fra", "Français"};
    recipe.Chapters = 3;
    recipe.Title = "Two Voices";
    return SharedClip("profiles_source", "tracked-2a1s3c-256x144-1500ms.mkv", recipe);
}

struct KeptTracksCase {
    const char *Profile;
    const char *AudioCodec;
    const char *SubtitleCodec;
};

TEST(TodaysFormats, VideoFilesKeepEveryTrackTheirChaptersAndTags)
{
    const std::string source = TrackedClip();
    const MediaFacts sourceFacts = InspectMedia(source);
    // The source is checked first, so a fault in the clip maker is not mistaken for a fault in the
    // conversion.
    ASSERT_EQ(sourceFacts.All("audio").size(), 2u);
    ASSERT_EQ(sourceFacts.Chapters.size(), 3u);
    const std::string folder = ScratchFolder("todays_tracks");
    const KeptTracksCase cases[] = {
        {"MKV - Matroska H.264 Video (*.mkv)", "aac", "subrip"},
        {"MKV - Copy All Streams (*.mkv)", "mp3", "subrip"},
        {"MP4 - H.264 Video (*.mp4)", "aac", "mov_text"},
        {"MP4 - Copy Streams (*.mp4)", "mp3", "mov_text"},
        {"WebM - VP9 Video (*.webm)", "opus", "webvtt"},
    };
    for (const KeptTracksCase &sample : cases) {
        SCOPED_TRACE(sample.Profile);
        const std::string output = Convert(source, folder, sample.Profile);
        ASSERT_FALSE(output.empty());
        const MediaFacts facts = InspectMedia(output);
        ASSERT_TRUE(facts.Opened) << facts.Error;
        const std::vector<const StreamFacts *> audio = facts.All("audio");
        ASSERT_EQ(audio.size(), 2u);
        // The tracks are expected in the source's order.
        const TrackTags expected[] = {{"eng", "English"}, {"deu", "Deutsch"}};
        for (size_t i = 0; i < audio.size(); ++i) {
            EXPECT_EQ(audio[i]->Codec, sample.AudioCodec);
            EXPECT_EQ(audio[i]->Language, expected[i].Language);
            EXPECT_EQ(audio[i]->Title, expected[i].Title);
            EXPECT_EQ(audio[i]->DecodeErrors, 0);
            // More than 44100 samples: over one second of the 1.5 s tracks at 44.1 kHz, and also
            // at Opus's 48 kHz.
            EXPECT_GT(audio[i]->Samples, 44100);
        }
        const std::vector<const StreamFacts *> subtitles = facts.All("subtitle");
        ASSERT_EQ(subtitles.size(), 1u);
        EXPECT_EQ(subtitles[0]->Codec, sample.SubtitleCodec);
        EXPECT_EQ(subtitles[0]->Language, "fra");
        // Compared with the source's subtitle packet count, with the output's empty packets left
        // out.
        EXPECT_EQ(subtitles[0]->Packets - subtitles[0]->EmptyPackets, sourceFacts.Find("subtitle")->Packets);
        ASSERT_EQ(facts.Chapters.size(), 3u);
        for (size_t i = 0; i < facts.Chapters.size(); ++i) {
            EXPECT_EQ(facts.Chapters[i].Title, sourceFacts.Chapters[i].Title);
            // Chapter starts may differ by 10 ms.
            EXPECT_NEAR(facts.Chapters[i].Start, sourceFacts.Chapters[i].Start, 0.01);
        }
        EXPECT_EQ(facts.Title, "Two Voices");

        const Discovery found = Discover(output);
        ASSERT_TRUE(found.Ok) << found.Error;
        EXPECT_EQ(found.Count("audio"), 2) << found.Output;
        EXPECT_EQ(found.Count("subtitles"), 1) << found.Output;
        // The discoverer reports the audio tracks' languages (it reads no subtitle tags).
        std::vector<std::string> languages;
        for (const DiscoveredStream &stream : found.Streams)
            if (stream.Kind == "audio")
                languages.push_back(stream.Language);
        // The discoverer gives two-letter codes, "en" and "de", for the source's tags "eng" and
        // "deu".
        EXPECT_EQ(languages, (std::vector<std::string>{"en", "de"})) << found.Output;
    }
}

// Picture subtitles (DVD) go into Matroska as they are; MP4 and WebM hold text subtitles
// only, so there they are left out with a notice and the file is still made.
TEST(TodaysFormats, PictureSubtitlesAreCopiedIntoMatroskaAndLeftOutElsewhere)
{
    ClipSpec recipe = MatroskaSource();
    recipe.SubtitleCodec = "dvdsub";
    // Tagged French, with an empty title.
    recipe.SubtitleTags = {"fra", ""};
    const std::string source = SharedClip("profiles_source", "dvdsub-256x144-1000ms.mkv", recipe);
    ASSERT_NE(InspectMedia(source).Find("subtitle"), nullptr);
    const std::string folder = ScratchFolder("todays_picture_subtitles");
    const std::pair<const char *, bool> cases[] = {{"MKV - Matroska H.264 Video (*.mkv)", true},
                                                   {"MP4 - H.264 Video (*.mp4)", false},
                                                   {"WebM - VP9 Video (*.webm)", false}};
    for (const auto &[profile, kept] : cases) {
        SCOPED_TRACE(profile);
        // Run with --verbose; in the cases that drop the subtitles, stderr is searched for the
        // notice.
        const cli_testing::CliResult run =
            cli_testing::RunCli({"--json", "--verbose", "--overwrite", "--profile", profile, "-o", folder, source});
        const std::vector<std::string> lines = run.OutLines();
        ASSERT_FALSE(lines.empty()) << run.Err;
        ASSERT_EQ(cli_testing::JsonField(lines.back(), "status"), "Done") << lines.back() << "\n" << run.Err;
        const MediaFacts facts = InspectMedia(cli_testing::JsonField(lines.back(), "output"));
        ASSERT_TRUE(facts.Opened) << facts.Error;
        EXPECT_NE(facts.Find("video"), nullptr);
        const StreamFacts *subtitle = facts.Find("subtitle");
        // The subtitle stream must be there exactly in the cases marked kept.
        ASSERT_EQ(subtitle != nullptr, kept);
        if (subtitle) {
            // The inspector reports the codec as dvd_subtitle, although the recipe named dvdsub.
            EXPECT_EQ(subtitle->Codec, "dvd_subtitle");
            EXPECT_EQ(subtitle->Language, "fra");
        } else {
            // The notice names the codec it could not convert.
            EXPECT_NE(run.Err.find("dvd_subtitle subtitles cannot be converted"), std::string::npos) << run.Err;
        }
    }
}

// An MP3 with its album art: the picture stays with the sound in every profile whose
// format holds one, today's and the older audio ones alike.
TEST(TodaysFormats, CoverArtIsKeptWhereTheFormatHoldsOne)
{
    ClipSpec recipe = ToneOnlyClip();
    recipe.Container = "mp3";
    recipe.AudioCodec = "libmp3lame";
    recipe.Seconds = SourceSeconds;
    recipe.CoverCodec = "mjpeg";
    const std::string source = SharedClip("profiles_source", "cover-tone-1000ms.mp3", recipe);
    const std::string folder = ScratchFolder("todays_cover");
    // Today's audio profiles, three older audio profiles and the two copy profiles.
    for (const char *profile :
         {"FLAC - Free Lossless Audio (*.flac)", "Opus Audio (*.opus)", "M4A - Apple Lossless (*.m4a)",
          "M4A - Mpeg4 Audio File (*.m4a)", "MP3 - Mpeg Layer3 Audio (*.mp3)", "OGG - Ogg Vorbis Audio (*.ogg)",
          "MP4 - Copy Streams (*.mp4)", "MKV - Copy All Streams (*.mkv)"}) {
        SCOPED_TRACE(profile);
        const std::string output = Convert(source, folder, profile);
        ASSERT_FALSE(output.empty());
        const MediaFacts facts = InspectMedia(output);
        ASSERT_TRUE(facts.Opened) << facts.Error;
        // The cover is found as the stream flagged as an attached picture, wherever it sits among
        // the streams.
        const auto cover = std::find_if(facts.Streams.begin(), facts.Streams.end(),
                                        [](const StreamFacts &stream) { return stream.AttachedPicture; });
        ASSERT_NE(cover, facts.Streams.end());
        EXPECT_EQ(cover->Codec, "mjpeg");
        // 96 pixels wide, as in the source's cover.
        EXPECT_EQ(cover->Width, 96);
        ASSERT_NE(facts.Find("audio"), nullptr);
        EXPECT_GT(facts.Find("audio")->DecodedUnits, 0);
        const Discovery found = Discover(output);
        ASSERT_TRUE(found.Ok) << found.Error;
        // The discoverer shows the cover as an "image" tag and does not count it as a video
        // stream.
        EXPECT_NE(found.Output.find("image: buffer"), std::string::npos) << found.Output;
        EXPECT_EQ(found.Count("video"), 0) << found.Output;
    }
}

// SVT-AV1 prints its own lines past the libraries' log; without --verbose the terminal
// shows none of them.
TEST(TodaysFormats, Av1EncoderKeepsOffTheTerminal)
{
    // Run without --verbose.
    const cli_testing::CliResult run = cli_testing::RunCli(
        {"--json", "--overwrite", "--profile", "MKV - AV1 Video (*.mkv)", "-o", ScratchFolder("todays_av1_quiet"), SourceClip()});
    const std::vector<std::string> lines = run.OutLines();
    ASSERT_FALSE(lines.empty()) << run.Err;
    EXPECT_EQ(cli_testing::JsonField(lines.back(), "status"), "Done") << lines.back();
    // Neither stream may hold a line with the encoder's "Svt[" prefix.
    EXPECT_EQ(run.Err.find("Svt["), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out.find("Svt["), std::string::npos) << run.Out;
}

// A profile of the 43 keeps converting one audio track, as it always did.
TEST(TodaysFormats, OlderProfilesKeepOneAudioTrack)
{
    const std::string output = Convert(TrackedClip(), ScratchFolder("legacy_tracks"), "MP4 - MPEG4 Video (*.mp4)");
    ASSERT_FALSE(output.empty());
    const MediaFacts facts = InspectMedia(output);
    ASSERT_TRUE(facts.Opened) << facts.Error;
    // One audio track of the source's two, and no chapters.
    EXPECT_EQ(facts.All("audio").size(), 1u);
    EXPECT_TRUE(facts.Chapters.empty());
}

// The packets of one stream of each kind, keyed by the kind and the stream's place among
// the streams of its kind.
std::map<std::string, std::vector<PacketFacts>> PacketsByTrack(const std::string &Path)
{
    // Each stream is named by its kind and place among that kind: video, audio, audio, subtitle
    // gives video0, audio0, audio1, subtitle0. Packets are then grouped by their stream's name in
    // the order they are read.
    const MediaFacts facts = InspectMedia(Path);
    std::vector<std::string> names;
    std::map<std::string, int> seen;
    for (const StreamFacts &stream : facts.Streams)
        names.push_back(stream.Kind + std::to_string(seen[stream.Kind]++));
    std::map<std::string, std::vector<PacketFacts>> tracks;
    for (const PacketFacts &packet : ReadPackets(Path))
        tracks[names.at(packet.Stream)].push_back(packet);
    return tracks;
}

// H.264 with two B-frames between references and a tone: pictures stored in decoding
// order and shown later, which Matroska stores by presentation time only.
std::string BFrameClip(const char *Container, const char *Name)
{
    // Two seconds of H.264 with two B-frames and AAC audio, in the container the caller names.
    ClipSpec recipe = MatroskaSource();
    recipe.Container = Container;
    recipe.VideoCodec = "libx264";
    recipe.BFrames = 2;
    recipe.AudioCodec = "aac";
    recipe.Seconds = 2;
    return SharedClip("profiles_source", Name, recipe);
}

TEST(TodaysFormats, RemuxedPacketsEqualTheSources)
{
    // The tracked Matroska clip, and the B-frame clip in Matroska and in MP4.
    const std::string sources[] = {TrackedClip(), BFrameClip("matroska", "bframes-h264-256x144-2000ms.mkv"),
                                   BFrameClip("mp4", "bframes-h264-256x144-2000ms.mp4")};
    const std::string folder = ScratchFolder("todays_remux");
    for (const std::string &source : sources) {
        SCOPED_TRACE(source);
        const auto sourceTracks = PacketsByTrack(source);
        // Matroska keeps the millisecond clock of a Matroska source, and a time of another
        // clock may move by the rounding of one tick in either container.
        const bool matroskaSource = source.substr(source.size() - 4) == ".mkv";
        // No slack only from Matroska to Matroska; every other pair of containers allows 1 ms.
        const std::pair<const char *, int64_t> cases[] = {{"MKV - Copy All Streams (*.mkv)", matroskaSource ? 0 : 1},
                                                          {"MP4 - Copy Streams (*.mp4)", 1}};
        for (const auto &[profile, slackMs] : cases) {
            SCOPED_TRACE(profile);
            const std::string output = Convert(source, folder, profile);
            ASSERT_FALSE(output.empty());
            const auto outputTracks = PacketsByTrack(output);
            // Subtitle packets are not compared; "audio1" exists only in the tracked clip.
            for (const char *track : {"video0", "audio0", "audio1"}) {
                SCOPED_TRACE(track);
                // A track found on one side must be found on the other; a track that neither side
                // has is skipped.
                ASSERT_EQ(sourceTracks.count(track), outputTracks.count(track));
                if (!sourceTracks.count(track))
                    continue;
                const std::vector<PacketFacts> &in = sourceTracks.at(track), &out = outputTracks.at(track);
                ASSERT_EQ(out.size(), in.size());
                for (size_t i = 0; i < in.size(); ++i) {
                    // The payloads must be byte for byte the source's, so nothing was encoded
                    // again.
                    EXPECT_EQ(out[i].Data, in[i].Data) << "packet " << i;
                    EXPECT_NEAR(out[i].PtsMs, in[i].PtsMs, slackMs) << "packet " << i;
                    // Matroska stores no decoding times: where one side has none, the
                    // other's lies at or before the picture's presentation time.
                    if (in[i].DtsMs != AV_NOPTS_VALUE && out[i].DtsMs != AV_NOPTS_VALUE) {
                        EXPECT_NEAR(out[i].DtsMs, in[i].DtsMs, slackMs) << "packet " << i;
                    } else if (out[i].DtsMs != AV_NOPTS_VALUE) {
                        EXPECT_LE(out[i].DtsMs, out[i].PtsMs) << "packet " << i;
                    }
                    // Key-frame flags must match too.
                    EXPECT_EQ(out[i].Key, in[i].Key) << "packet " << i;
                }
            }
            // The sound keeps its place against the pictures, and the copy its length.
            const MediaFacts inFacts = InspectMedia(source), outFacts = InspectMedia(output);
            // The audio's start minus the video's start must stay within 2 ms of the source's.
            EXPECT_NEAR(outFacts.Find("audio")->StartTime - outFacts.Find("video")->StartTime,
                        inFacts.Find("audio")->StartTime - inFacts.Find("video")->StartTime, 0.002);
            // The length must stay within 30 ms of the source's.
            EXPECT_NEAR(outFacts.Duration, inFacts.Duration, 0.03);
            EXPECT_EQ(outFacts.Find("video")->BackwardSteps, 0);
        }
    }
}

TEST(TodaysFormats, CopyIntoMp4RefusesACodecItCannotHold)
{
    // MPEG-4 video with PCM audio in Matroska; the test expects the MP4 copy to refuse the PCM.
    ClipSpec recipe = Mpeg4Mp3Clip();
    recipe.Container = "matroska";
    recipe.AudioCodec = "pcm_s16le";
    recipe.Seconds = SourceSeconds;
    const std::string source = SharedClip("profiles_source", "mpeg4-pcm-160x120-1000ms.mkv", recipe);
    const std::string folder = ScratchFolder("todays_copy_refused");
    const cli_testing::CliResult run =
        cli_testing::RunCli({"--json", "--profile", "MP4 - Copy Streams (*.mp4)", "-o", folder, source});
    const std::vector<std::string> lines = run.OutLines();
    ASSERT_FALSE(lines.empty()) << run.Err;
    // The end line says Fail and names the codec, and the process exits with 1.
    EXPECT_EQ(cli_testing::JsonField(lines.back(), "status"), "Fail") << lines.back();
    EXPECT_NE(cli_testing::JsonField(lines.back(), "message").find("pcm_s16le"), std::string::npos) << lines.back();
    EXPECT_EQ(run.ExitStatus, 1);
    // The refused conversion must leave the output folder empty.
    EXPECT_TRUE(fs::is_empty(folder));
}

// The presentation times of a file's video pictures in milliseconds, in display order.
std::vector<int64_t> PictureTimes(const std::string &Path)
{
    // Packets come in storage order; sorting puts them in display order, so files with B-frames
    // compare picture by picture.
    std::vector<int64_t> times;
    // at() throws if the file has no video stream.
    const auto tracks = PacketsByTrack(Path);
    for (const PacketFacts &packet : tracks.at("video0"))
        times.push_back(packet.PtsMs);
    std::sort(times.begin(), times.end());
    return times;
}

TEST(TodaysFormats, VariableFrameRateKeepsEveryPicturesTime)
{
    ClipSpec recipe = MatroskaSource();
    recipe.IrregularFrameTimes = true;
    const std::string source = SharedClip("profiles_source", "irregular-256x144-1000ms.mkv", recipe);
    const std::vector<int64_t> sourceTimes = PictureTimes(source);
    ASSERT_GE(sourceTimes.size(), 20u);
    // A first gap of 60 ms, where 25 fps would give 40 ms.
    ASSERT_EQ(sourceTimes[1] - sourceTimes[0], 60) << ::testing::PrintToString(sourceTimes);   // irregular indeed
    const std::string folder = ScratchFolder("todays_vfr");
    for (const char *profile : {"MKV - Matroska H.264 Video (*.mkv)", "MP4 - H.264 Video (*.mp4)",
                                "WebM - VP9 Video (*.webm)"}) {
        SCOPED_TRACE(profile);
        const std::string output = Convert(source, folder, profile);
        ASSERT_FALSE(output.empty());
        const std::vector<int64_t> times = PictureTimes(output);
        // The same number of pictures as the source.
        ASSERT_EQ(times.size(), sourceTimes.size());   // nothing repeated or dropped
        // Each picture's time must stay within 1 ms of the source's.
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], sourceTimes[i], 1) << "picture " << i;
    }
}

// The mean luma difference between an output picture and the source picture turned
// clockwise by a quarter, as its display matrix asks.
double DifferenceFromTurnedSource(const Picture &Output, const Picture &Source)
{
    double sum = 0;
    int count = 0;
    // Only every fourth pixel in each direction is sampled.
    for (int y = 0; y < Output.Height; y += 4)
        for (int x = 0; x < Output.Width; x += 4) {
            // After a clockwise quarter turn, output (x, y) shows source column y, row Height−1−x.
            // In a 144 × 256 output, (0, 0) is the source's bottom-left pixel (0, 143).
            sum += std::abs(Output.Luma(x, y) - Source.Luma(y, Source.Height - 1 - x));
            ++count;
        }
    // An empty picture gives 1e9, so the check for less than 8 fails.
    return count ? sum / count : 1e9;
}

TEST(TodaysFormats, PhoneVideoComesOutUpright)
{
    ClipSpec recipe = Mpeg4AacClip();
    recipe.Width = SourceWidth;
    recipe.Height = SourceHeight;
    recipe.Seconds = SourceSeconds;
    // The source is stored 256 × 144 with a −90 degree display matrix.
    recipe.RotationDegrees = -90;   // held upright
    const std::string source = SharedClip("profiles_source", "phone-turned-256x144-1000ms.mp4", recipe);
    ASSERT_NEAR(InspectMedia(source).Find("video")->Rotation, -90, 0.01);
    // The source's first picture decoded as stored, still 256 wide.
    const Picture sourcePicture = DecodePicture(source, 0);
    ASSERT_EQ(sourcePicture.Width, SourceWidth);
    const std::string folder = ScratchFolder("todays_upright");
    // A profile of the 43 and one of today's turn the pictures themselves.
    for (const char *profile : {"MP4 - MPEG4 Video (*.mp4)", "MP4 - H.264 Video (*.mp4)",
                                "MKV - Matroska H.264 Video (*.mkv)"}) {
        SCOPED_TRACE(profile);
        const std::string output = Convert(source, folder, profile);
        ASSERT_FALSE(output.empty());
        const MediaFacts facts = InspectMedia(output);
        const StreamFacts *video = facts.Find("video");
        ASSERT_NE(video, nullptr);
        // Width and height are swapped against the source.
        EXPECT_EQ(video->Width, SourceHeight);
        EXPECT_EQ(video->Height, SourceWidth);
        EXPECT_EQ(video->Rotation, 0);   // no matrix turns them a second time
        const Picture picture = DecodePicture(output, 0);
        ASSERT_EQ(picture.Width, SourceHeight);
        // Against the turned source, the mean luma difference must stay under 8.
        EXPECT_LT(DifferenceFromTurnedSource(picture, sourcePicture), 8);
        const Discovery found = Discover(output);
        ASSERT_TRUE(found.Ok) << found.Error;
        ASSERT_NE(found.Find("video"), nullptr) << found.Output;
        EXPECT_EQ(found.Find("video")->Width, SourceHeight);
        EXPECT_EQ(found.Find("video")->Height, SourceWidth);
    }
    // A copy cannot turn coded pictures: it keeps the matrix.
    const std::string copied = Convert(source, folder, "MP4 - Copy Streams (*.mp4)");
    ASSERT_FALSE(copied.empty());
    const MediaFacts copiedFacts = InspectMedia(copied);
    const StreamFacts *video = copiedFacts.Find("video");
    ASSERT_NE(video, nullptr);
    // The copy keeps the coded width of 256 and the −90 degree matrix.
    EXPECT_EQ(video->Width, SourceWidth);
    EXPECT_NEAR(video->Rotation, -90, 0.01);
    const Discovery found = Discover(copied);
    ASSERT_TRUE(found.Ok) << found.Error;
    // The discoverer sees the kept matrix as a rotate-90 orientation tag.
    EXPECT_NE(found.Output.find("image orientation: rotate-90"), std::string::npos) << found.Output;
    // A second MP4 copy run must end with an empty message, so no sideways notice is given for
    // MP4.
    EXPECT_EQ(cli_testing::JsonField(
                  cli_testing::RunCli({"--json", "--overwrite", "--profile", "MP4 - Copy Streams (*.mp4)", "-o", folder, source})
                      .OutLines()
                      .back(),
                  "message"),
              "");

    // Matroska as these libraries write it keeps no turn: the copy is made, and its end
    // message says that it plays sideways and which profile keeps the turn.
    const cli_testing::CliResult run =
        cli_testing::RunCli({"--json", "--overwrite", "--profile", "MKV - Copy All Streams (*.mkv)", "-o", folder, source});
    const std::vector<std::string> lines = run.OutLines();
    ASSERT_FALSE(lines.empty()) << run.Err;
    EXPECT_EQ(cli_testing::JsonField(lines.back(), "status"), "Done") << lines.back();
    // The message must match exactly.
    EXPECT_EQ(cli_testing::JsonField(lines.back(), "message"),
              "plays sideways: Matroska keeps no turn here; MP4 - Copy Streams keeps it")
        << lines.back();
    const MediaFacts facts = InspectMedia(cli_testing::JsonField(lines.back(), "output"));
    const StreamFacts *kept = facts.Find("video");
    ASSERT_NE(kept, nullptr);
    // The Matroska copy keeps the coded width of 256.
    EXPECT_EQ(kept->Width, SourceWidth);
}

} // namespace
