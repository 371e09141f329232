/*
 * Checks how TProfileChoices fills, keeps and resets its combo lists as an output profile is
 * picked, and how the quality levels pick rates in those lists. The Choices fixture holds one
 * TProfileChoices per test: Choose selects a profile by its display text and stops the test if
 * that text is not offered, and Levels sets both quality indices and then calls ApplyQualityPreset
 * to turn them into rates. Order matters in most tests: a profile is picked after another to see
 * what the refill keeps from the previous one, such as the channel item, the aspect index or a
 * rate the new list does not offer. Two plain tests read the profile steps and the format list
 * directly: one checks that every default is one of its list's items and that each TypeId is
 * unique, the other which choices each profile carries out.
 */
#include <gtest/gtest.h>

#include <set>

#include "ProfileChoices.h"
#include "ProfileSteps.h"

namespace {

using Items = std::vector<std::string>;

// Display texts of the format list. SelectOutputFormat matches them exactly, case included, so a
// changed text makes Choose fail.
constexpr std::string_view Mp4 = "MP4 - MPEG4 Video (*.mp4)";
constexpr std::string_view IPod = "iPod (*.mp4)";
constexpr std::string_view Rm = "RM - Real Video (*.rm)";
constexpr std::string_view ThreeGp = "3GP - Mobile Video Format (*.3gp)";
constexpr std::string_view Mp3 = "MP3 - Mpeg Layer3 Audio (*.mp3)";
constexpr std::string_view Aac = "AAC - Advance Audio Coding (*.aac)";
constexpr std::string_view Asf = "ASF - Advance Streaming Format (*.asf)";
constexpr std::string_view ZuneWmv = "Zune WMV Windows Media Video (*.wmv)";
constexpr std::string_view Flv = "FLV - Flash Flv Video (*.flv)";
constexpr std::string_view Swf = "SWF - Flash Swf Video (*.swf)";

class Choices : public testing::Test {
protected:
    TProfileChoices choices;

    // ASSERT_TRUE ends the test at once if the text is not an item, instead of checking the lists
    // of whatever profile was left selected.
    void Choose(std::string_view Profile) { ASSERT_TRUE(choices.SelectOutputFormat(Profile)) << Profile; }
    // Index 0 is the highest level, 2 is "Normal" and 4 is the lowest; -1 selects no level, which
    // leaves the rates as they are.
    void Levels(int Video, int Audio)
    {
        choices.ComboVideoQuality.SetItemIndex(Video);
        choices.ComboAudioQuality.SetItemIndex(Audio);
        choices.ApplyQualityPreset();
    }
};

// Walks every step of every family. A TypeId that appears twice makes insert return false, and a
// non-empty default must equal the text of one of its list's items.
TEST(ProfileSteps, EveryDefaultIsAnItemOfItsListAndTypeIdsAreUnique)
{
    std::set<int32_t> typeIds;
    for (auto family : ProfileFamilies())
        for (const TProfileStep &step : family) {
            SCOPED_TRACE(step.TypeId);
            EXPECT_TRUE(typeIds.insert(step.TypeId).second);
            for (const TListFill *fill : {&step.VideoCodecs, &step.FrameSizes, &step.VideoBitrates, &step.FrameRates,
                                          &step.AudioCodecs, &step.AudioBitrates, &step.SampleRates}) {
                // An empty default means the list starts with nothing preselected, so there is no
                // item to find.
                if (fill->Default.empty())
                    continue;
                EXPECT_TRUE(std::any_of(fill->Items.begin(), fill->Items.end(),
                                        [&](const choices::TItem &item) { return item.Text == fill->Default; }))
                    << fill->Default;
            }
            EXPECT_FALSE(step.AudioCodecs.Items.empty());
            EXPECT_FALSE(step.SampleRates.Items.empty());
            EXPECT_NE(step.FillOptions, nullptr);
        }
    // 53 steps, the same count as the non-separator items of the format list in the last test, so
    // the 59 items of the list hold 6 separators.
    EXPECT_EQ(typeIds.size(), 53u);
}

TEST_F(Choices, StartUpStateBeforeTheWindowIsShown)
{
    // Before ShowWindow only the format list and the fixed lists are filled: the extension is
    // still empty and the video rate list is hidden.
    EXPECT_EQ(choices.ComboOutputFormat.Count(), 59);
    EXPECT_EQ(choices.ComboOutputFormat.Text(), "MP4 - H.264 Video (*.mp4)");
    EXPECT_EQ(choices.ComboOutputFormat.ItemIndex, 48);
    EXPECT_EQ(choices.ComboVideoQuality.Text(), "Normal");
    EXPECT_EQ(choices.ComboAudioQuality.Text(), "Normal");
    EXPECT_EQ(choices.ComboAspectRatio.Items, (Items{"Original", "4:3 (Standard)", "16:9 (Wide Screen)"}));
    EXPECT_EQ(choices.ComboAudioChannels.Text(), "Stereo");
    EXPECT_EQ(choices.OutputExtension, "");
    EXPECT_FALSE(choices.ComboVideoBitrate.Visible);
    EXPECT_TRUE(choices.ComboVideoSize.Visible);

    // ShowWindow fills the lists from the selected profile, and H.264 then shows "Original" for
    // size and channels instead of the start-up "Stereo".
    choices.ShowWindow();
    EXPECT_EQ(choices.OutputExtension, "MP4");
    EXPECT_EQ(choices.ComboVideoBitrate.Text(), "23 CRF");   // "Normal" of H.264
    EXPECT_EQ(choices.ComboAudioBitrate.Text(), "160 Kbps");
    EXPECT_EQ(choices.ComboVideoSize.Text(), "Original");
    EXPECT_EQ(choices.ComboAudioChannels.Text(), "Original");

    // A stored profile restored before the window is shown fills its own lists.
    TProfileChoices restored;
    // Index 0 of the format list is the 3GP profile, so ShowWindow fills from it rather than from
    // the start-up H.264 profile.
    restored.ComboOutputFormat.SetItemIndex(0);
    restored.ShowWindow();
    EXPECT_EQ(restored.OutputExtension, "3GP");
    EXPECT_EQ(restored.ComboVideoBitrate.Text(), "128 Kbps");   // "Normal" of 3GP
    EXPECT_EQ(restored.ComboAudioBitrate.Text(), "7400 bps");
    EXPECT_EQ(restored.ComboAudioChannels.Items, (Items{"Stereo", "Mono"}));
}

// Today's formats put "Original" first, so by default the source's own size, frame rate, sample
// rate and channels are kept.
TEST_F(Choices, TodaysFormatsOfferTheSourcesOwnValuesFirst)
{
    Choose("WebM - VP9 Video (*.webm)");
    EXPECT_EQ(choices.OutputExtension, "WEBM");
    EXPECT_EQ(choices.ComboVideoCodec.Items, (Items{"VP9"}));
    EXPECT_EQ(choices.ComboVideoSize.Items,
              (Items{"Original", "360p", "480p", "576p", "720p", "1080p", "1440p", "2160p"}));
    EXPECT_EQ(choices.ComboVideoFramerate.Text(), "Original");
    EXPECT_EQ(choices.ComboVideoFramerate.Count(), 9);
    EXPECT_EQ(choices.ComboVideoBitrate.Items, (Items{"24 CRF", "28 CRF", "32 CRF", "37 CRF", "42 CRF"}));
    EXPECT_EQ(choices.ComboVideoBitrate.Text(), "32 CRF");
    EXPECT_EQ(choices.ComboAudioCodec.Items, (Items{"opus"}));
    EXPECT_EQ(choices.ComboAudioBitrate.Text(), "128 Kbps");
    EXPECT_EQ(choices.ComboAudioBitrate.Count(), 7);
    // The WebM step offers only 48000 Hz besides "Original", while the Matroska H.264 step below
    // also lists 44100 Hz.
    EXPECT_EQ(choices.ComboSamplingRate.Items, (Items{"Original", "48000 Hz"}));   // Opus has no 44.1 kHz
    EXPECT_EQ(choices.ComboAudioChannels.Items, (Items{"Original", "Stereo", "Mono", "5.1"}));
    EXPECT_EQ(choices.ComboAudioChannels.Text(), "Original");
    EXPECT_TRUE(choices.ComboVideoSize.Enabled);

    Choose("MKV - Matroska H.264 Video (*.mkv)");
    EXPECT_EQ(choices.ComboAudioCodec.Items, (Items{"aac", "opus"}));
    EXPECT_EQ(choices.ComboSamplingRate.Items, (Items{"Original", "48000 Hz", "44100 Hz"}));

    // A copy profile offers only "Original" and no rates, because it does not re-encode.
    Choose("MKV - Copy All Streams (*.mkv)");
    EXPECT_EQ(choices.ComboVideoCodec.Items, (Items{"copy"}));
    EXPECT_EQ(choices.ComboAudioCodec.Items, (Items{"copy"}));
    EXPECT_EQ(choices.ComboVideoSize.Items, (Items{"Original"}));
    EXPECT_EQ(choices.ComboAudioChannels.Items, (Items{"Original"}));
    EXPECT_EQ(choices.ComboVideoBitrate.Count(), 0);
    EXPECT_EQ(choices.ComboAudioBitrate.Count(), 0);

    // The audio-only FLAC profile empties and disables the size list, and a lossless codec leaves
    // the audio rate list empty as well.
    Choose("FLAC - Free Lossless Audio (*.flac)");
    EXPECT_EQ(choices.ComboVideoSize.Count(), 0);
    EXPECT_FALSE(choices.ComboVideoSize.Enabled);
    EXPECT_EQ(choices.ComboAudioBitrate.Count(), 0);   // lossless: no bit rate
    EXPECT_EQ(choices.ComboAudioCodec.Text(), "flac");
}

// When the profile changes, the channel text is kept if the new list has it; otherwise the list
// falls back to its first item, "Stereo" here.
TEST_F(Choices, ChannelListReturnsToStereoAndMonoForTheOriginalProfiles)
{
    Choose("Opus Audio (*.opus)");
    choices.ComboAudioChannels.SelectText("Mono");
    Choose(Flv);   // leaves the channels alone: "Mono" is one of its items
    EXPECT_EQ(choices.ComboAudioChannels.Items, (Items{"Stereo", "Mono"}));
    EXPECT_EQ(choices.ComboAudioChannels.Text(), "Mono");

    Choose("Opus Audio (*.opus)");
    EXPECT_EQ(choices.ComboAudioChannels.Text(), "Original");
    choices.ComboAudioChannels.SelectText("5.1");
    Choose(Flv);   // "5.1" is not: the first item stands
    EXPECT_EQ(choices.ComboAudioChannels.Items, (Items{"Stereo", "Mono"}));
    EXPECT_EQ(choices.ComboAudioChannels.Text(), "Stereo");
}

// Items are compared as exact texts, double spaces and trailing spaces included, so "384  Kbps"
// and "320 x 240 " must stay as they are written.
TEST_F(Choices, ProfilesFillTheirExactItemsAndDefaults)
{
    Choose(Rm);
    EXPECT_EQ(choices.OutputExtension, "RM");
    EXPECT_EQ(choices.ComboVideoCodec.Items, (Items{"RV10", "RV20"}));
    EXPECT_EQ(choices.ComboVideoCodec.Text(), "RV10");
    EXPECT_EQ(choices.ComboVideoBitrate.Text(), "384  Kbps");
    EXPECT_EQ(choices.ComboSamplingRate.Items.front(), "8000  Hz");
    EXPECT_EQ(choices.ComboSamplingRate.Text(), "48000 Hz");
    EXPECT_EQ(choices.ComboVideoSize.Count(), 23);
    EXPECT_EQ(choices.ComboVideoSize.Text(), "320 x 240 (VGA)");

    Choose("Zune Mpeg4 Video (*.mp4)");
    EXPECT_EQ(choices.ComboVideoSize.Items, (Items{"320 x 240 ", "640 x 480"}));
    EXPECT_EQ(choices.ComboVideoSize.Text(), "320 x 240 ");
    EXPECT_EQ(choices.ComboVideoFramerate.Items, (Items{"29.97 fps"}));

    Choose("BlackBerry 3GP Video (*.3gp)");
    EXPECT_EQ(choices.ComboAudioBitrate.Text(), "4750 bps");
    EXPECT_EQ(choices.ComboSamplingRate.Items, (Items{"8000  Hz", "16000 Hz"}));
    EXPECT_EQ(choices.ComboVideoFramerate.Text(), "15 fps");

    Choose("Super Video CD (*.mpg)");
    EXPECT_EQ(choices.ComboVideoBitrate.Items, (Items{"2040 Kbps"}));
    EXPECT_EQ(choices.ComboVideoFramerate.Text(), "29.97 fps [NTSC]");
    EXPECT_EQ(choices.ComboVideoSize.Text(), "480 x 480");
}

// The video lists are emptied down to ItemIndex -1 and disabled; the audio quality list stays
// enabled.
TEST_F(Choices, AudioProfileEmptiesTheVideoListsAndGreysThemOut)
{
    Choose(Mp4);
    Choose(Mp3);
    for (const TChoiceList *list : {&choices.ComboVideoCodec, &choices.ComboVideoSize, &choices.ComboVideoBitrate,
                                    &choices.ComboVideoFramerate}) {
        EXPECT_EQ(list->Count(), 0);
        EXPECT_EQ(list->ItemIndex, -1);
    }
    EXPECT_FALSE(choices.ComboVideoQuality.Enabled);
    EXPECT_FALSE(choices.ComboVideoSize.Enabled);
    EXPECT_FALSE(choices.ComboVideoFramerate.Enabled);
    EXPECT_TRUE(choices.ComboAudioQuality.Enabled);

    // ASF is a video profile, so choosing it enables the greyed-out picture lists again.
    Choose(Asf);
    EXPECT_TRUE(choices.ComboVideoQuality.Enabled);
    EXPECT_TRUE(choices.ComboVideoSize.Enabled);
    EXPECT_TRUE(choices.ComboVideoFramerate.Enabled);
}

TEST_F(Choices, SeparatorPutsThePreviousProfileBackAndChangesNothing)
{
    Choose("Apple TV (*.mp4)");
    choices.ComboVideoBitrate.SelectText("800 Kbps");
    const TProfileChoices before = choices;

    // Index 25 is a separator. The change handler refuses it by returning false, puts back index
    // 29, the Apple TV profile chosen before, and leaves the lists and the extension as they were.
    choices.ComboOutputFormat.SetItemIndex(25);
    EXPECT_FALSE(choices.ComboOutputFormatChange());
    EXPECT_EQ(choices.ComboOutputFormat.ItemIndex, 29);
    EXPECT_EQ(choices.LastFormatIndex, 29);
    EXPECT_EQ(choices.OutputExtension, "MP4");
    EXPECT_EQ(choices.ComboVideoBitrate.Text(), "800 Kbps");
    EXPECT_EQ(choices.ComboVideoSize.Items, before.ComboVideoSize.Items);

    // Selecting the separator by text or a profile text in the wrong case is refused as well, and
    // the selection stays on index 29.
    EXPECT_FALSE(choices.SelectOutputFormat(OutputFormatSeparator));
    EXPECT_EQ(choices.ComboOutputFormat.ItemIndex, 29);
    EXPECT_FALSE(choices.SelectOutputFormat("apple tv (*.mp4)"));
    EXPECT_EQ(choices.ComboOutputFormat.ItemIndex, 29);
}

TEST_F(Choices, RefillingReplacesItemsInsteadOfAdding)
{
    // Choosing the same profile twice still gives 7 frame rates, because each fill replaces the
    // items rather than appending to them.
    Choose(ZuneWmv);
    Choose(ZuneWmv);
    EXPECT_EQ(choices.ComboVideoFramerate.Count(), 7);

    // MP3 then AAC: the rate list holds AAC's 13 items only, with its default of "128 Kbps".
    Choose(Mp3);
    Choose(Aac);
    EXPECT_EQ(choices.ComboAudioBitrate.Count(), 13);
    EXPECT_EQ(choices.ComboAudioBitrate.Text(), "128 Kbps");
}

// Each profile follows its own channel rule: FLV keeps the current item, SWF resets to "Stereo"
// and 3GP sets "Mono". No profile touches the aspect index.
TEST_F(Choices, ChannelsFollowEachProfilesRuleAndTheAspectStays)
{
    Choose(Mp4);
    choices.ComboAudioChannels.SelectText("Mono");
    choices.ComboAspectRatio.SetItemIndex(2);
    Choose(Flv);   // leaves the channels alone
    EXPECT_EQ(choices.ComboAudioChannels.Text(), "Mono");
    EXPECT_EQ(choices.ComboAspectRatio.ItemIndex, 2);
    Choose(Swf);   // resets the channels; the aspect is the options dialog's, not the profile's
    EXPECT_EQ(choices.ComboAudioChannels.Text(), "Stereo");
    EXPECT_EQ(choices.ComboAspectRatio.ItemIndex, 2);

    choices.ComboAspectRatio.SetItemIndex(1);
    Choose(ThreeGp);   // mono, aspect as it was
    EXPECT_EQ(choices.ComboAudioChannels.Text(), "Mono");
    EXPECT_EQ(choices.ComboAspectRatio.ItemIndex, 1);
}

// Levels(2, 2) on MP4 gives "Normal": 1200 Kbps video and 128 Kbps audio.
TEST_F(Choices, QualityPresetSelectsTheLevelsRates)
{
    Choose(Mp4);
    Levels(2, 2);
    EXPECT_EQ(choices.ComboVideoBitrate.Text(), "1200 Kbps");
    EXPECT_EQ(choices.ComboAudioBitrate.Text(), "128 Kbps");

    // iPod "Lowest": 128 Kbps is not a device video rate, so the video rate stays.
    Choose(IPod);
    choices.ComboVideoBitrate.SelectText("800 Kbps");
    Levels(4, 4);
    EXPECT_EQ(choices.ComboVideoBitrate.Text(), "800 Kbps");
    EXPECT_EQ(choices.ComboAudioBitrate.Text(), "64 Kbps");

    // 3GP audio is in bit/s: the wanted text ends in " bps".
    Choose(ThreeGp);
    Levels(2, 2);
    EXPECT_EQ(choices.ComboAudioBitrate.Text(), "7400 bps");
    Levels(0, 0);
    EXPECT_EQ(choices.ComboVideoBitrate.Text(), "512 Kbps");
    EXPECT_EQ(choices.ComboAudioBitrate.Text(), "12200 bps");
}

// A level finds its rate by number, whatever the spacing of the list's items ("384  Kbps");
// a rate the list does not offer (Real's 512, 256 and 128) leaves the selection.
TEST_F(Choices, RealVideoLevelsFindTheirRatesByNumber)
{
    Choose(Rm);
    // Starting from the default of 384, levels 1 to 4 ask for 384 or for a rate not offered (512,
    // 256, 128), so each of them leaves "384  Kbps".
    for (int level = 1; level < 5; ++level) {
        SCOPED_TRACE(level);
        Levels(level, 2);
        EXPECT_EQ(choices.ComboVideoBitrate.Text(), "384  Kbps");
    }
    Levels(0, 2);
    EXPECT_EQ(choices.ComboVideoBitrate.Text(), "1200 Kbps");
    Levels(2, 2);
    EXPECT_EQ(choices.ComboVideoBitrate.Text(), "384  Kbps");   // the table's "Normal"
    // After level 0 has selected 1200, level 3 asks for 256, which is not offered, so 1200 stays
    // rather than returning to the default.
    Levels(0, 2);
    Levels(3, 2);
    EXPECT_EQ(choices.ComboVideoBitrate.Text(), "1200 Kbps");   // 256 is not offered
}

TEST_F(Choices, AudioProfileAppliesOnlyTheAudioLevel)
{
    // AAC writes sound only: the empty video rate list stays at -1 while level 0 of the audio list
    // picks 256 Kbps.
    Choose(Aac);
    Levels(0, 0);
    EXPECT_EQ(choices.ComboVideoBitrate.ItemIndex, -1);
    EXPECT_EQ(choices.ComboAudioBitrate.Text(), "256 Kbps");
}

TEST_F(Choices, NoQualityLevelSelectedLeavesTheRates)
{
    Choose(Mp4);
    // No level selected: ApplyQualityPreset leaves MP4's default rates of 1200 and 128 Kbps.
    Levels(-1, -1);
    EXPECT_EQ(choices.ComboVideoBitrate.Text(), "1200 Kbps");
    EXPECT_EQ(choices.ComboAudioBitrate.Text(), "128 Kbps");
}

TEST_F(Choices, QualityHintsShowTheSelectedRates)
{
    Choose(Mp4);
    // Level 0 of the video list and level 1 of the audio list select 2500 and 192 Kbps, and the
    // mouse-enter handlers copy those texts into the hints.
    Levels(0, 1);
    choices.ComboVideoQualityMouseEnter();
    choices.ComboAudioQualityMouseEnter();
    EXPECT_EQ(choices.ComboVideoQuality.Hint, "2500 Kbps");
    EXPECT_EQ(choices.ComboAudioQuality.Hint, "192 Kbps");
}

TEST_F(Choices, EnablingAfterABatchKeepsTheAudioOnlyState)
{
    Choose(Mp3);
    // Disabling greys out every list; enabling again must not turn on the video lists of an
    // audio-only profile.
    choices.SetChoicesEnabled(false);
    EXPECT_FALSE(choices.ComboOutputFormat.Enabled);
    EXPECT_FALSE(choices.ComboAudioQuality.Enabled);
    choices.SetChoicesEnabled(true);
    EXPECT_TRUE(choices.ComboOutputFormat.Enabled);
    EXPECT_TRUE(choices.ComboAudioQuality.Enabled);
    EXPECT_FALSE(choices.ComboVideoQuality.Enabled);
    EXPECT_FALSE(choices.ComboVideoFramerate.Enabled);
}

// What a profile can carry out, read from its steps: the copy profiles nothing, the
// audio profiles no picture choice, every other profile everything.
TEST(ProfileControls, CopyProfilesApplyNoChoiceAudioProfilesNoPictureChoice)
{
    // Picture controls are refused with one reason for a copy profile and another for an
    // audio-only profile, while sound controls are refused only by the copy profiles.
    const TProfileControl picture[] = {TProfileControl::VideoQuality, TProfileControl::FrameSize,
                                       TProfileControl::FrameRate,    TProfileControl::VideoCodec,
                                       TProfileControl::VideoBitrate, TProfileControl::Aspect};
    const TProfileControl sound[] = {TProfileControl::AudioQuality, TProfileControl::AudioCodec,
                                     TProfileControl::AudioBitrate, TProfileControl::SampleRate,
                                     TProfileControl::Channels,     TProfileControl::Volume};
    // The copy profiles are named here because they are the only ones whose reason covers sound
    // controls as well.
    const std::set<std::string_view> copies{"MKV - Copy All Streams (*.mkv)", "MP4 - Copy Streams (*.mp4)"};
    int offered = 0;
    for (std::string_view item : OutputFormatItems()) {
        if (IsOutputFormatSeparator(item))
            continue;
        ++offered;
        SCOPED_TRACE(item);
        const TheAVCodec &profile = *FindProfile(item);
        const bool copy = copies.count(item) > 0;
        const bool audioOnly = IsAudioOnlyProfile(profile);
        for (TProfileControl control : picture)
            EXPECT_EQ(ChoiceNotApplied(profile, control), copy        ? "it copies the streams without re-encoding them"
                                                          : audioOnly ? "it writes sound only"
                                                                      : "");
        for (TProfileControl control : sound)
            EXPECT_EQ(ChoiceNotApplied(profile, control), copy ? "it copies the streams without re-encoding them" : "");
    }
    // 53 offered profiles, one for each profile step counted in the first test.
    EXPECT_EQ(offered, 53);
    // The profile "345 (*.mp4)" has its own reason for the volume control, distinct from the copy
    // and audio-only reasons.
    EXPECT_EQ(ChoiceNotApplied(*FindProfile("345 (*.mp4)"), TProfileControl::Volume), "it is not offered");
}

} // namespace
