// The option step of today's formats: "Original" leaves the source's value, the
// quality item becomes the encoder's constant-quality value, pictures are fitted to
// the source, 10 bits are kept only where the codec is meant for them, copy profiles
// change nothing, and the encoder and muxer settings reach the engine as option lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "EncodingOptions.h"
#include "ProfileChoices.h"
#include "TaskOptions.h"

namespace {

constexpr std::string_view Mp4H264 = "MP4 - H.264 Video (*.mp4)";
constexpr std::string_view Mp4Hevc = "MP4 - H.265/HEVC Video (*.mp4)";
constexpr std::string_view MkvH264 = "MKV - Matroska H.264 Video (*.mkv)";
constexpr std::string_view WebmVp9 = "WebM - VP9 Video (*.webm)";
constexpr std::string_view MkvAv1 = "MKV - AV1 Video (*.mkv)";
constexpr std::string_view MkvCopy = "MKV - Copy All Streams (*.mkv)";
constexpr std::string_view Mp4Copy = "MP4 - Copy Streams (*.mp4)";
constexpr std::string_view Flac = "FLAC - Free Lossless Audio (*.flac)";
constexpr std::string_view Opus = "Opus Audio (*.opus)";
constexpr std::string_view Alac = "M4A - Apple Lossless (*.m4a)";

constexpr TSourceFacts FullHd{1920, 1080, 8};
constexpr TSourceFacts FullHdTenBit{1920, 1080, 10};

using Lines = std::set<std::string>;

class ModernOptions : public testing::Test {
protected:
    TProfileChoices choices;
    TOutputOptions options;

    void Choose(std::string_view Profile) { ASSERT_TRUE(choices.SelectOutputFormat(Profile)) << Profile; }
    static void Pick(TChoiceList &List, std::string_view Item) { ASSERT_TRUE(List.SelectText(Item)) << Item; }
    // As the queue does: the volume and aspect are in the record before the step runs.
    void Build(const TSourceFacts &Source = FullHd, int32_t Volume = 255, TAspectRatio Aspect = {16, 9})
    {
        ResetOutputOptions(options);
        options.AudioVolume = Volume;
        options.FrameAspectRatio = Aspect;
        FillProfileOptions(choices, options, Source);
    }
    Lines OptionLines() const
    {
        Lines lines;
        std::istringstream text(options.ExtraOptions);
        for (std::string line; std::getline(text, line);)
            lines.insert(line);
        return lines;
    }
    bool HasLine(const std::string &Line) const { return OptionLines().count(Line) == 1; }
    bool HasLineStarting(const std::string &Start) const
    {
        const Lines lines = OptionLines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string &line) { return line.rfind(Start, 0) == 0; });
    }
};

TEST_F(ModernOptions, H264DefaultsKeepEverythingOfTheSource)
{
    Choose(Mp4H264);
    Build();
    EXPECT_EQ(options.VideoCodec, "libx264");
    EXPECT_EQ(options.AudioCodec, "libfaac");   // the engine's name for its AAC encoder
    EXPECT_EQ(FrameSizeText(options.FrameSize), "");
    EXPECT_EQ(FrameRateText(options.FrameRate), "");
    EXPECT_FALSE(options.FrameAspectRatio.IsSet());    // the source's display shape stands
    EXPECT_EQ(options.AudioChannels, -1);
    EXPECT_EQ(options.AudioSampleRate, -1);
    EXPECT_EQ(options.AudioBitrate, 160000);
    EXPECT_EQ(options.VideoBitrate, -1);        // quality, not a bit rate, steers the video
    EXPECT_EQ(options.AudioVolume, -1);         // 100%: the samples stay as decoded
    EXPECT_FALSE(options.DisableVideo);
    EXPECT_EQ(options.VideoQuality, 23);
    EXPECT_EQ(OptionLines(), (Lines{"pix_fmt=yuv420p", "movflags=+faststart", "scodec=mov_text", "map_meta_data=0:0"}));
}

struct EncoderCase {
    std::string_view Profile;
    const char *Encoder;
    int32_t Quality;           // the encoder's constant-quality value at "Normal"
    const char *EightBit;      // pixel format for an 8-bit source
    const char *TenBit;        // ... and for a 10-bit source
    const char *Tag;
    std::vector<const char *> Settings;   // further lines the encoder or muxer gets
};

TEST_F(ModernOptions, EachEncoderGetsItsQualityDepthAndSettings)
{
    const EncoderCase cases[] = {
        {Mp4H264, "libx264", 23, "yuv420p", "yuv420p", "", {"movflags=+faststart", "scodec=mov_text"}},
        {Mp4Hevc, "libx265", 28, "yuv420p", "yuv420p10le", "hvc1",
         {"movflags=+faststart", "x265-params=log-level=error"}},
        {MkvH264, "libx264", 23, "yuv420p", "yuv420p", "", {"scodec=copy"}},
        {WebmVp9, "libvpx-vp9", 32, "yuv420p", "yuv420p10le", "", {"b=0", "row-mt=1", "cpu-used=4"}},
        {MkvAv1, "libsvtav1", 35, "yuv420p", "yuv420p10le", "", {"preset=8", "scodec=copy"}},
    };
    for (const EncoderCase &sample : cases) {
        SCOPED_TRACE(sample.Profile);
        Choose(sample.Profile);
        Build(FullHd);
        EXPECT_EQ(options.VideoCodec, sample.Encoder);
        EXPECT_EQ(options.VideoTag, sample.Tag);
        EXPECT_EQ(options.VideoQuality, sample.Quality);
        EXPECT_FALSE(HasLineStarting("crf=")) << "the quality travels as a number: " << options.ExtraOptions;
        EXPECT_TRUE(HasLine(std::string("pix_fmt=") + sample.EightBit)) << options.ExtraOptions;
        for (const char *line : sample.Settings)
            EXPECT_TRUE(HasLine(line)) << line;
        // WebM gets its subtitles as WebVTT now instead of leaving them out.
        EXPECT_FALSE(HasLine("sn=1")) << options.ExtraOptions;
        EXPECT_TRUE(options.KeepAllTracks);
        Build(FullHdTenBit);
        EXPECT_TRUE(HasLine(std::string("pix_fmt=") + sample.TenBit)) << options.ExtraOptions;
        Build(TSourceFacts{1920, 1080, 0});   // depth not known: 8 bits
        EXPECT_TRUE(HasLine("pix_fmt=yuv420p")) << options.ExtraOptions;
    }
}

TEST_F(ModernOptions, QualityLevelsPickEachEncodersValue)
{
    Choose(WebmVp9);
    choices.ComboVideoQuality.SelectText("Highest");
    choices.ComboAudioQuality.SelectText("Lowest");
    choices.ComboVideoQualityChange();
    EXPECT_EQ(choices.ComboVideoBitrate.Text(), "24 CRF");
    EXPECT_EQ(choices.ComboAudioBitrate.Text(), "64 Kbps");
    Build();
    EXPECT_EQ(options.VideoQuality, 24);
    EXPECT_EQ(options.AudioBitrate, 64000);

    Choose(Mp4Hevc);   // a new profile shows its own defaults until a level changes
    EXPECT_EQ(choices.ComboVideoBitrate.Text(), "28 CRF");
    choices.ComboAudioQualityChange();
    EXPECT_EQ(choices.ComboVideoBitrate.Text(), "20 CRF");
    EXPECT_EQ(choices.ComboAudioBitrate.Text(), "96 Kbps");
}

TEST_F(ModernOptions, SizeItemsFitThePictureToTheSource)
{
    Choose(Mp4H264);
    Pick(choices.ComboVideoSize, "720p");
    Build(FullHd);
    EXPECT_EQ(FrameSizeText(options.FrameSize), "1280x720");
    Build(TSourceFacts{1080, 1920, 8});   // a portrait phone video stays portrait
    EXPECT_EQ(FrameSizeText(options.FrameSize), "720x1280");
    Build(TSourceFacts{1440, 1080, 8});
    EXPECT_EQ(FrameSizeText(options.FrameSize), "960x720");
    Build(TSourceFacts{});                // size not known: the engine keeps the source's
    EXPECT_EQ(FrameSizeText(options.FrameSize), "");

    // A size item is the largest box: smaller sources are never enlarged.
    Build(TSourceFacts{320, 240, 8});
    EXPECT_EQ(FrameSizeText(options.FrameSize), "320x240");
    Pick(choices.ComboVideoSize, "360p");
    Build(TSourceFacts{320, 240, 8});
    EXPECT_EQ(FrameSizeText(options.FrameSize), "320x240");
    Build(TSourceFacts{251, 141, 8});
    EXPECT_EQ(FrameSizeText(options.FrameSize), "252x142");

    Pick(choices.ComboVideoSize, "Original");
    Build(TSourceFacts{251, 141, 8});     // odd sides are moved to even ones
    EXPECT_EQ(FrameSizeText(options.FrameSize), "252x142");
    Build(TSourceFacts{640, 360, 8});
    EXPECT_EQ(FrameSizeText(options.FrameSize), "");
}

TEST_F(ModernOptions, FrameRatesSampleRatesAndChannels)
{
    Choose(MkvH264);
    const std::pair<const char *, const char *> rates[] = {
        {"Original", ""}, {"23.976 fps", "24000/1001"}, {"25 fps", "25"}, {"29.97 fps", "30000/1001"},
        {"59.94 fps", "60000/1001"}, {"60 fps", "60"}};
    for (const auto &[item, rate] : rates) {
        Pick(choices.ComboVideoFramerate, item);
        Build();
        EXPECT_EQ(FrameRateText(options.FrameRate), rate) << item;
    }
    const std::pair<const char *, int32_t> channels[] = {{"Original", -1}, {"Stereo", 2}, {"Mono", 1}, {"5.1", 6}};
    for (const auto &[item, count] : channels) {
        Pick(choices.ComboAudioChannels, item);
        Build();
        EXPECT_EQ(options.AudioChannels, count) << item;
    }
    Pick(choices.ComboSamplingRate, "44100 Hz");
    Pick(choices.ComboAudioCodec, "opus");
    Build();
    EXPECT_EQ(options.AudioSampleRate, 44100);
    EXPECT_EQ(options.AudioCodec, "libopus");
}

TEST_F(ModernOptions, VolumeAndAspectApplyWhenTheUserChangesThem)
{
    Choose(Mp4H264);
    Build(FullHd, 600, {16, 9});
    EXPECT_EQ(options.AudioVolume, 600);
    EXPECT_FALSE(options.FrameAspectRatio.IsSet());   // "Original" in the options dialog
    choices.ComboAspectRatio.SetItemIndex(2);
    Build(FullHd, 600, {16, 9});
    EXPECT_EQ(options.FrameAspectRatio, (TAspectRatio{16, 9}));
}

TEST_F(ModernOptions, CopyProfilesChangeNothingOfTheStreams)
{
    for (std::string_view profile : {MkvCopy, Mp4Copy}) {
        SCOPED_TRACE(profile);
        Choose(profile);
        choices.ComboAspectRatio.SetItemIndex(2);
        Build(FullHdTenBit, 600, {16, 9});
        EXPECT_EQ(options.VideoCodec, "copy");
        EXPECT_EQ(options.AudioCodec, "copy");
        EXPECT_EQ(FrameSizeText(options.FrameSize), "");
        EXPECT_EQ(FrameRateText(options.FrameRate), "");
        EXPECT_FALSE(options.FrameAspectRatio.IsSet());
        EXPECT_EQ(options.AudioVolume, -1);   // copied samples keep their level
        EXPECT_EQ(options.AudioBitrate, -1);
        EXPECT_EQ(options.AudioChannels, -1);
        EXPECT_EQ(options.AudioSampleRate, -1);
        EXPECT_FALSE(HasLineStarting("pix_fmt=")) << options.ExtraOptions;
        EXPECT_FALSE(HasLineStarting("crf=")) << options.ExtraOptions;
        EXPECT_EQ(options.VideoQuality, -1);
        EXPECT_TRUE(HasLine("map_meta_data=0:0"));
    }
    EXPECT_TRUE(HasLine("movflags=+faststart"));
    Choose(MkvCopy);
    Build();
    EXPECT_TRUE(HasLine("scodec=copy"));
}

TEST_F(ModernOptions, AudioFormatsDropTheVideoAndKeepTheirTags)
{
    const std::tuple<std::string_view, const char *, int32_t> cases[] = {
        {Flac, "flac", -1}, {Opus, "libopus", 128000}, {Alac, "alac", -1}};
    for (const auto &[profile, encoder, bitrate] : cases) {
        SCOPED_TRACE(profile);
        Choose(profile);
        Build();
        EXPECT_TRUE(options.DisableVideo);
        EXPECT_EQ(options.VideoCodec, "");
        EXPECT_EQ(options.AudioCodec, encoder);
        EXPECT_EQ(options.AudioBitrate, bitrate);
        EXPECT_EQ(options.AudioVolume, -1);
        EXPECT_FALSE(HasLineStarting("pix_fmt=")) << options.ExtraOptions;
        EXPECT_TRUE(HasLine("map_meta_data=0:0"));
        EXPECT_FALSE(options.KeepAllTracks);   // an audio file carries one track
    }
    Pick(choices.ComboSamplingRate, "48000 Hz");
    Pick(choices.ComboAudioChannels, "Mono");
    Build();
    EXPECT_EQ(options.AudioSampleRate, 48000);
    EXPECT_EQ(options.AudioChannels, 1);
}

// "Original" rate: the pictures follow the source's clock (video sync 0), so a variable
// rate stays variable; a chosen rate is made constant as in every profile.
TEST_F(ModernOptions, OriginalRateLetsPicturesFollowTheSource)
{
    Choose(MkvH264);
    Build(FullHd);
    EXPECT_EQ(FrameRateText(options.FrameRate), "");
    EXPECT_EQ(options.VideoSyncMethod, 0);
    Pick(choices.ComboVideoFramerate, "25 fps");
    Build(FullHd);
    EXPECT_EQ(FrameRateText(options.FrameRate), "25");
    EXPECT_EQ(options.VideoSyncMethod, -1);
}

TEST_F(ModernOptions, EveryProfileOfTodaysFormatsBuildsFromItsDefaults)
{
    for (std::string_view item : OutputFormatItems()) {
        if (IsOutputFormatSeparator(item) || FindProfile(item)->TypeId < 75)
            continue;
        SCOPED_TRACE(item);
        Choose(item);
        ASSERT_NO_THROW(Build());
        EXPECT_FALSE(options.AudioCodec.empty());
        const bool audioOnly = IsAudioOnlyProfile(*FindProfile(item));
        EXPECT_EQ(options.DisableVideo, audioOnly);
        EXPECT_EQ(options.VideoCodec.empty(), audioOnly);
        EXPECT_EQ(FrameSizeText(options.FrameSize), "");   // a 1920x1080 source keeps its size
        EXPECT_EQ(options.KeepAllTracks, !audioOnly);
    }
}

} // namespace
