/*
 * Checks that the choices made in the profile lists become an output record with encoder names,
 * frame sizes and rates in plain units. The Builders fixture keeps one set of choices and one
 * record for each test. Each test picks a format with Choose, changes lists with Pick, then calls
 * Build, which resets the record before filling it from the choices. Further tests check the
 * encoder and bit rate each list item gives, and the table behind the volume track bar.
 */
#include <gtest/gtest.h>

#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "ProfileChoices.h"
#include "TaskOptions.h"

namespace {

// The same choices object lasts for the whole test, so a later Pick and Build changes only what
// that one list adds and keeps the rest of the earlier selection.
class Builders : public testing::Test {
protected:
    TProfileChoices choices;
    TOutputOptions options;

    // A failed ASSERT here ends only this helper, not the test. The test goes on with the previous
    // selection, but the failure is still recorded and shown with the text that could not be
    // found.
    void Choose(std::string_view Profile) { ASSERT_TRUE(choices.SelectOutputFormat(Profile)) << Profile; }
    static void Pick(TChoiceList &List, std::string_view Item) { ASSERT_TRUE(List.SelectText(Item)) << Item; }
    // Resetting first means each check sees only what the current choices fill in, not fields left
    // over from an earlier Build in the same test.
    void Build()
    {
        ResetOutputOptions(options);
        FillProfileOptions(choices, options);
    }
};

TEST_F(Builders, Mp4WithEveryChoiceMade)
{
    // Units in the item text are turned into bit/s: "1200 Kbps" gives 1200000 and "128 Kbps" gives
    // 128000. Rebuilding after changing only the channel list shows that every Build reads the
    // lists again.
    Choose("MP4 - MPEG4 Video (*.mp4)");
    Pick(choices.ComboVideoCodec, "H264");
    Pick(choices.ComboVideoSize, "640 x 480");
    Pick(choices.ComboVideoBitrate, "1200 Kbps");
    Pick(choices.ComboAudioBitrate, "128 Kbps");
    Pick(choices.ComboSamplingRate, "44100 Hz");
    Pick(choices.ComboAudioChannels, "Stereo");
    Build();
    EXPECT_EQ(options.VideoCodec, "libx264");
    EXPECT_EQ(options.AudioCodec, "libfaac");
    EXPECT_EQ(FrameSizeText(options.FrameSize), "640x480");
    EXPECT_EQ(options.VideoBitrate, 1200000);
    EXPECT_EQ(options.AudioBitrate, 128000);
    EXPECT_EQ(options.AudioSampleRate, 44100);
    EXPECT_EQ(options.AudioChannels, 2);
    EXPECT_FALSE(options.DisableVideo);

    Pick(choices.ComboAudioChannels, "Mono");
    Build();
    EXPECT_EQ(options.AudioChannels, 1);
}

TEST_F(Builders, OriginalSizeAndPlayersAutoKeepTheSourceSize)
{
    // An "Original" size leaves FrameSize unset, and its text is empty. A player profile brings
    // its own box (480x272) until "Auto" is picked, which also leaves it unset.
    Choose("AVI - Audio Video Interleave (*.avi)");
    Build();
    EXPECT_EQ(FrameSizeText(options.FrameSize), "");
    EXPECT_EQ(options.AudioCodec, "pcm_s16le");

    Choose("Archos AV500/GMini402 (*.avi)");
    Build();
    EXPECT_EQ(FrameSizeText(options.FrameSize), "480x272");
    Pick(choices.ComboVideoSize, "Auto");
    Build();
    EXPECT_EQ(FrameSizeText(options.FrameSize), "");
    EXPECT_EQ(options.AudioCodec, "libmp3lame");
}

TEST_F(Builders, AudioOnlyProfilesDropTheVideo)
{
    // Audio-only formats set DisableVideo and leave the video codec empty, its bit rate 0 and the
    // size unset. ASF at the end is the contrast that keeps its video.
    Choose("MP3 - Mpeg Layer3 Audio (*.mp3)");
    Build();
    EXPECT_EQ(options.AudioCodec, "libmp3lame");
    EXPECT_TRUE(options.DisableVideo);
    EXPECT_EQ(options.VideoCodec, "");
    EXPECT_EQ(options.VideoBitrate, 0);
    EXPECT_EQ(FrameSizeText(options.FrameSize), "");
    EXPECT_EQ(options.AudioBitrate, 192000);
    EXPECT_EQ(options.AudioSampleRate, 48000);

    Choose("OGG - Ogg Vorbis Audio (*.ogg)");
    Build();
    EXPECT_EQ(options.AudioCodec, "vorbis");
    EXPECT_TRUE(options.DisableVideo);

    Choose("ASF - Advance Streaming Format (*.asf)");
    Build();
    EXPECT_EQ(options.VideoCodec, "msmpeg4");
    EXPECT_EQ(options.AudioCodec, "libmp3lame");
    EXPECT_FALSE(options.DisableVideo);
}

TEST_F(Builders, MobileProfilesAlwaysUseAmrInMono)
{
    Choose("3GP - Mobile Video Format (*.3gp)");
    Pick(choices.ComboVideoCodec, "H263");
    // The audio codec picked from the list is ignored here: both items give libamr_nb, and
    // "Stereo" still gives one channel.
    for (std::string_view audio : {"amr_nb", "mpeg4aac"}) {
        SCOPED_TRACE(audio);
        Pick(choices.ComboAudioCodec, audio);
        Pick(choices.ComboAudioChannels, "Stereo");
        Build();
        EXPECT_EQ(options.VideoCodec, "h263");
        EXPECT_EQ(options.AudioCodec, "libamr_nb");
        EXPECT_EQ(options.AudioChannels, 1);
        EXPECT_EQ(FrameSizeText(options.FrameSize), "176x144");
        EXPECT_EQ(options.VideoBitrate, 128000);
        EXPECT_EQ(options.AudioBitrate, 7400);
        EXPECT_EQ(options.AudioSampleRate, 8000);   // from "8000  bps"
    }
}

TEST_F(Builders, BlackBerry3gpKeepsTheListsCodecButIsMonoAndInBitsPerSecond)
{
    Choose("BlackBerry 3GP Video (*.3gp)");
    // Unlike the plain 3GP profile, the listed codec is kept (mpeg4aac gives libfaac). Channels
    // are still forced to one, and 4750 stays a bit/s figure.
    Pick(choices.ComboAudioCodec, "mpeg4aac");
    Pick(choices.ComboAudioChannels, "Stereo");
    Build();
    EXPECT_EQ(options.AudioCodec, "libfaac");
    EXPECT_EQ(options.AudioBitrate, 4750);
    EXPECT_EQ(options.AudioChannels, 1);
    EXPECT_EQ(options.AudioSampleRate, 8000);
    EXPECT_EQ(options.VideoCodec, "mpeg4");
}

TEST_F(Builders, DeviceProfilesTakeTheChannelChoice)
{
    Choose("iPod Touch (*.mp4)");
    Build();
    EXPECT_EQ(options.VideoCodec, "mpeg4");
    EXPECT_EQ(options.AudioCodec, "libfaac");
    EXPECT_EQ(FrameSizeText(options.FrameSize), "480x320");
    EXPECT_EQ(options.VideoBitrate, 1200000);
    EXPECT_EQ(options.AudioBitrate, 80000);
    EXPECT_EQ(options.AudioSampleRate, 44100);
    EXPECT_EQ(options.AudioChannels, 2);
    EXPECT_FALSE(options.DisableVideo);
    // "Mono" is shown for these players, so it takes effect.
    for (const char *player : {"iPod (*.mp4)", "iPod Touch (*.mp4)", "Apple TV (*.mp4)"}) {
        Choose(player);
        Pick(choices.ComboAudioChannels, "Mono");
        Build();
        EXPECT_EQ(options.AudioChannels, 1) << player;
    }

    Choose("iPod (*.mp4)");
    Pick(choices.ComboVideoCodec, "H264");
    Build();
    EXPECT_EQ(options.VideoCodec, "libx264");
    EXPECT_EQ(FrameSizeText(options.FrameSize), "320x240");
}

TEST_F(Builders, EveryOriginalProfileBuildsFromItsDefaults)
{
    // Today's formats leave "Original" choices unset; their own tests cover them.
    for (std::string_view item : OutputFormatItems()) {
        // Separators are headings, not profiles, so they are skipped, and so are profiles with a
        // TypeId of 75 or more.
        if (IsOutputFormatSeparator(item) || FindProfile(item)->TypeId >= 75)
            continue;
        SCOPED_TRACE(item);
        Choose(item);
        ASSERT_NO_THROW(Build());
        EXPECT_FALSE(options.AudioCodec.empty());
        EXPECT_GT(options.AudioBitrate, 0);
        EXPECT_GT(options.AudioSampleRate, 0);
        // DisableVideo must match IsAudioOnlyProfile for every profile, so each kind of profile is
        // checked by the same rule.
        EXPECT_EQ(options.DisableVideo, IsAudioOnlyProfile(*FindProfile(item)));
        if (!options.DisableVideo) {
            EXPECT_FALSE(options.VideoCodec.empty());
            EXPECT_GT(options.VideoBitrate, 0);
        }
        // FrameSize is either unset (the source size is kept) or has both sides above zero.
        EXPECT_TRUE(!options.FrameSize.IsSet() || (options.FrameSize.Width > 0 && options.FrameSize.Height > 0));
    }
}

TEST_F(Builders, UnknownProfileTextLeavesTheRecordAlone)
{
    // An item index of -1 means no format is selected. The value set between the reset and the
    // fill survives, which shows the fill writes nothing in that case.
    choices.ComboOutputFormat.SetItemIndex(-1);
    ResetOutputOptions(options);
    options.VideoCodec = "kept";
    FillProfileOptions(choices, options);
    EXPECT_EQ(options.VideoCodec, "kept");
}

TEST_F(Builders, UnreadableRateRaises)
{
    Choose("MP4 - MPEG4 Video (*.mp4)");
    // An emptied bit-rate list gives 0 (see BitRatesInBitsPerSecond), but an emptied sample-rate
    // list makes Build throw.
    choices.ComboSamplingRate.Clear();
    EXPECT_THROW(Build(), TProfileOptionError);
}

// The codec lists hand the builders the encoder each item stands for.
TEST(ItemValues, CodecItemsGiveTheirEncoders)
{
    using namespace choices;
    // The two arrays pair by position. Two xvid items (mixed-case and plain) both give libxvid,
    // and AacCodec and Mpeg4AacCodec both give libfaac.
    const std::array<TItem, 15> codecs{H264Codec, XvidMixedCaseCodec, Mpeg2VideoCodec, AacCodec, Mpeg4AacCodec,
                                       AmrNbCodec, PcmCodec, HevcCodec, Vp9Codec, Av1Codec, CopyCodec, OpusCodec,
                                       FlacCodec, AlacCodec, XvidCodec};
    const std::array<std::string_view, 15> encoders{"libx264", "libxvid", "mpeg2video", "libfaac", "libfaac",
                                                    "libamr_nb", "pcm_s16le", "libx265", "libvpx-vp9", "libsvtav1",
                                                    "copy", "libopus", "flac", "alac", "libxvid"};
    TChoiceList list;
    list.Assign(codecs);
    EXPECT_EQ(EncoderOf(list), "");   // nothing selected
    // Each index is selected in turn, so item i must give encoders[i]. The failure message prints
    // the item's text.
    for (int i = 0; i < list.Count(); ++i) {
        list.SetItemIndex(i);
        EXPECT_EQ(EncoderOf(list), encoders[static_cast<std::size_t>(i)]) << list.Text();
    }
}

// Bit rates in bit/s whatever unit the item shows; an emptied list asks for none (0).
TEST(ItemValues, BitRatesInBitsPerSecond)
{
    TChoiceList list;
    EXPECT_EQ(BitRateOf(list), 0);
    list.Assign(choices::RealVideoRates);
    // The item text has two spaces before the unit, and SelectText must match it exactly. 384 Kbps
    // gives 384000, while the AMR item is already in bps and gives 7400.
    ASSERT_TRUE(list.SelectText("384  Kbps"));
    EXPECT_EQ(BitRateOf(list), 384000);
    list.Assign(choices::AmrRates);
    ASSERT_TRUE(list.SelectText("7400 bps"));
    EXPECT_EQ(BitRateOf(list), 7400);
}

TEST(Volume, TrackBarPositionsGiveTheTablesValues)
{
    TVolumeSetting volume;
    EXPECT_EQ(volume.OutputVolume, 255);
    EXPECT_EQ(volume.LabelVolume, "100%");
    struct Case {
        int Position;
        const char *Label;
        int32_t Value;
    };
    // The same volume object takes each position in turn. Positions 11 and -3 lie outside 0..10
    // and give the same values as 10 and 0.
    for (Case c : {Case{0, "0%", 1}, Case{1, "20%", 50}, Case{5, "100%", 255}, Case{9, "180%", 450},
                   Case{10, "200%", 600}, Case{11, "200%", 600}, Case{-3, "0%", 1}}) {
        SCOPED_TRACE(c.Position);
        volume.TrackBar1Change(c.Position);
        EXPECT_EQ(volume.LabelVolume, c.Label);
        EXPECT_EQ(volume.OutputVolume, c.Value);
    }
}

} // namespace
