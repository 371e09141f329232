/*
 * Converts between a file row's stored settings and the panel's lists. CaptureSettings reads the
 * lists' selected texts and indexes into a TRowSettings, and ChoicesFor rebuilds a TProfileChoices
 * from one. WithChanges merges a panel change into a row. The two name helpers resolve a row's
 * Profile through FindProfileByIdOrName and fall back to the stored text when the table has no
 * match.
 */
#include "FileRowSettings.h"

#include "ProfileChoices.h"
#include "ProfileTable.h"

TRowSettings CaptureSettings(const TProfileChoices &Choices, int VolumePosition)
{
    TRowSettings settings;
    // With no profile selected the row keeps what the list shows (nothing, or a
    // separator), which names no profile either.
    const TheAVCodec *profile = Choices.SelectedProfile();
    settings.Profile = profile ? std::string(profile->Id) : Choices.ComboOutputFormat.Text();
    settings.VideoQuality = Choices.ComboVideoQuality.Text();
    settings.VideoSize = Choices.ComboVideoSize.Text();
    settings.FrameRate = Choices.ComboVideoFramerate.Text();
    settings.AudioQuality = Choices.ComboAudioQuality.Text();
    settings.Channels = Choices.ComboAudioChannels.Text();
    // LetterBox and AspectRatio are kept as list indexes, not texts, unlike the other choices.
    settings.LetterBox = Choices.ComboLetterBox.ItemIndex;
    settings.AspectRatio = Choices.ComboAspectRatio.ItemIndex;
    settings.VolumePosition = VolumePosition;
    return settings;
}

TProfileChoices ChoicesFor(const TRowSettings &Settings)
{
    TProfileChoices choices;
    // The quality texts are selected before the profile and ApplyQualityPreset. Size, rate and
    // channels are selected after the preset, so the row's own items are the ones that stand.
    choices.ComboVideoQuality.SelectText(Settings.VideoQuality);
    choices.ComboAudioQuality.SelectText(Settings.AudioQuality);
    // A stored index outside the list (negative, or at or past Count) is ignored, and the list
    // keeps its default item.
    if (Settings.LetterBox >= 0 && Settings.LetterBox < choices.ComboLetterBox.Count())
        choices.ComboLetterBox.SetItemIndex(Settings.LetterBox);
    if (Settings.AspectRatio >= 0 && Settings.AspectRatio < choices.ComboAspectRatio.Count())
        choices.ComboAspectRatio.SetItemIndex(Settings.AspectRatio);
    // A row's profile is its id; rows kept before the ids were stored hold the display
    // name, which is why a name is still accepted here.
    const TheAVCodec *profile = FindProfileByIdOrName(Settings.Profile);
    // An unknown profile, or one SelectProfile refuses, falls back to refilling the lists for
    // whatever the format list shows.
    if (!profile || !choices.SelectProfile(*profile))
        choices.ComboOutputFormatChange();
    choices.ApplyQualityPreset();
    choices.ComboVideoSize.SelectText(Settings.VideoSize);
    choices.ComboVideoFramerate.SelectText(Settings.FrameRate);
    choices.ComboAudioChannels.SelectText(Settings.Channels);
    return choices;
}

TRowSettings WithChanges(const TRowSettings &Row, const TRowSettings &Before, const TRowSettings &After)
{
    // A row with no profile, a panel whose profile changed, or a row on another profile than the
    // panel's new one takes all of After. OutputFolder, Trim and Tracks belong to the file and are
    // always kept. Example: a row on an MKV profile, with the panel on "mp4-h264" changing only
    // quality, becomes an mp4-h264 row.
    if (!Row.Given() || Before.Profile != After.Profile || Row.Profile != After.Profile) {
        TRowSettings taken = After;
        taken.OutputFolder = Row.OutputFolder;
        taken.Trim = Row.Trim;
        taken.Tracks = Row.Tracks;
        return taken;
    }
    TRowSettings changed = Row;
    // Only the fields that differ between Before and After are copied. If VideoSize goes from
    // "720p" to "1080p", the row gets "1080p" and keeps its own qualities, rate and channels.
    for (std::string TRowSettings::*text : {&TRowSettings::VideoQuality, &TRowSettings::VideoSize,
                                            &TRowSettings::FrameRate, &TRowSettings::AudioQuality,
                                            &TRowSettings::Channels})
        if (Before.*text != After.*text)
            changed.*text = After.*text;
    for (int TRowSettings::*number :
         {&TRowSettings::LetterBox, &TRowSettings::AspectRatio, &TRowSettings::VolumePosition})
        if (Before.*number != After.*number)
            changed.*number = After.*number;
    return changed;
}

std::string ProfileDisplayName(const std::string &Profile)
{
    const TheAVCodec *profile = FindProfileByIdOrName(Profile);
    return profile ? std::string(profile->DisplayName) : Profile;
}

std::string ProfileCaption(const std::string &Profile)
{
    // The display names end in the extension's pattern, which the "Output" column shows.
    const std::string name = ProfileDisplayName(Profile);
    // rfind takes the last " (*.", so "MP4 - H.264 Video (*.mp4)" gives "MP4 - H.264 Video". A
    // name without the pattern is returned whole.
    const std::size_t pattern = name.rfind(" (*.");
    return pattern == std::string::npos ? name : name.substr(0, pattern);
}
