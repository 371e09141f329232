#include "ChoiceOptions.h"

#include "EncodingOptions.h"
#include "ProfileNames.h"
#include "ProfileTable.h"

namespace {

const std::vector<TChoiceOption> Options{
    {"--video-quality", &TProfileChoices::ComboVideoQuality, "video quality levels", true, TProfileControl::VideoQuality},
    {"--audio-quality", &TProfileChoices::ComboAudioQuality, "audio quality levels", true, TProfileControl::AudioQuality},
    {"--video-codec", &TProfileChoices::ComboVideoCodec, "video codecs", false, TProfileControl::VideoCodec},
    {"--size", &TProfileChoices::ComboVideoSize, "frame sizes", false, TProfileControl::FrameSize},
    {"--video-bitrate", &TProfileChoices::ComboVideoBitrate, "video bit rates", false, TProfileControl::VideoBitrate},
    {"--frame-rate", &TProfileChoices::ComboVideoFramerate, "frame rates", false, TProfileControl::FrameRate},
    {"--audio-codec", &TProfileChoices::ComboAudioCodec, "audio codecs", false, TProfileControl::AudioCodec},
    {"--audio-bitrate", &TProfileChoices::ComboAudioBitrate, "audio bit rates", false, TProfileControl::AudioBitrate},
    {"--sample-rate", &TProfileChoices::ComboSamplingRate, "sample rates", false, TProfileControl::SampleRate},
    {"--channels", &TProfileChoices::ComboAudioChannels, "channel choices", false, TProfileControl::Channels},
    {"--aspect", &TProfileChoices::ComboAspectRatio, "aspect choices", false, TProfileControl::Aspect},
};

std::string Quoted(std::string_view Text)
{
    return "\"" + std::string(Text) + "\"";
}

std::string ItemLines(const std::vector<std::string> &Items)
{
    std::string lines;
    for (const std::string &item : Items)
        lines += "\n  " + Quoted(item);
    return lines;
}

// One line: the nearest profiles by id and name, rather than all of them.
std::string NearestProfilesText(const std::string &Profile)
{
    const std::vector<const TheAVCodec *> nearest = NearestProfiles(Profile);
    std::string text;
    for (size_t i = 0; i < nearest.size(); ++i) {
        if (i > 0)
            text += i + 1 == nearest.size() ? " and " : ", ";
        text += std::string(nearest[i]->Id) + " " + Quoted(nearest[i]->DisplayName);
    }
    return text;
}

// Selects the profile Profile names (ProfileNames.h) and returns its row.
const TheAVCodec &SelectProfile(TProfileChoices &Choices, const std::string &Profile)
{
    const TheAVCodec *row = FindProfileBySpelling(Profile);
    if (!row || !Choices.SelectOutputFormat(row->DisplayName))
        throw TCliUsageError("--profile " + Quoted(Profile) + ": no such profile; the nearest are " +
                             NearestProfilesText(Profile) + " (--list-profiles shows all " +
                             std::to_string(OfferedProfiles().size()) + ")");
    return *row;
}

// A choice the profile cannot carry out is refused with the reason (ChoiceNotApplied);
// a list the profile empties (FLAC's bit rates) offers nothing either.
void SelectItem(TProfileChoices &Choices, const TChoiceOption &Option, const std::string &Text)
{
    TChoiceList &list = Choices.*Option.List;
    const std::string where = std::string(Option.Name) + " " + Quoted(Text) + ": ";
    const std::string profile = Quoted(Choices.ComboOutputFormat.Text());
    const std::string_view notApplied = ChoiceNotApplied(*FindProfile(Choices.ComboOutputFormat.Text()), Option.Control);
    if (!notApplied.empty())
        throw TCliUsageError(where + "the profile " + profile + " offers no " + std::string(Option.Items) + ": " +
                             std::string(notApplied));
    if (!list.Enabled || list.Count() == 0)
        throw TCliUsageError(where + "the profile " + profile + " offers no " + std::string(Option.Items));
    if (!list.SelectText(Text))
        throw TCliUsageError(where + "the profile " + profile + " offers these " + std::string(Option.Items) +
                             ":" + ItemLines(list.Items));
}

void ApplyNamed(TProfileChoices &Choices, const std::vector<TNamedChoice> &Named, bool QualityLevels)
{
    for (const auto &[name, text] : Named) {
        const TChoiceOption *option = FindChoiceOption(name);
        if (option && option->QualityLevel == QualityLevels)
            SelectItem(Choices, *option, text);
    }
}

} // namespace

const std::vector<TChoiceOption> &ChoiceOptions()
{
    return Options;
}

const TChoiceOption *FindChoiceOption(std::string_view Name)
{
    for (const TChoiceOption &option : Options)
        if (option.Name == Name)
            return &option;
    return nullptr;
}

std::vector<std::string_view> OfferedProfiles()
{
    std::vector<std::string_view> names;
    for (std::string_view item : OutputFormatItems())
        if (!IsOutputFormatSeparator(item))
            names.push_back(item);
    return names;
}

TProfileChoices ApplyChoices(const std::string &Profile, const std::vector<TNamedChoice> &Choices, int VolumePosition)
{
    TProfileChoices choices;
    const TheAVCodec &row = SelectProfile(choices, Profile.empty() ? std::string(FirstRunProfile) : Profile);
    // The track bar's middle leaves the sound as it is, which every profile can do.
    const std::string_view volumeNotApplied = ChoiceNotApplied(row, TProfileControl::Volume);
    if (VolumePosition >= 0 && VolumePosition != DefaultVolumePosition && !volumeNotApplied.empty())
        throw TCliUsageError("--volume " + std::to_string(VolumePosition) + ": the profile " + Quoted(row.DisplayName) +
                             " cannot change the volume: " + std::string(volumeNotApplied));
    ApplyNamed(choices, Choices, true);
    choices.ApplyQualityPreset();
    ApplyNamed(choices, Choices, false);
    return choices;
}

std::string DescribeChoices(const TProfileChoices &Choices)
{
    const TheAVCodec *row = FindProfile(Choices.ComboOutputFormat.Text());
    std::string text = "Profile " + Quoted(Choices.ComboOutputFormat.Text()) + " (" + Choices.OutputExtension + ")\n";
    for (const TChoiceOption &option : Options) {
        const TChoiceList &list = Choices.*option.List;
        text += std::string(option.Name) + " (" + std::string(option.Items) + ")";
        if (const std::string_view notApplied = row ? ChoiceNotApplied(*row, option.Control) : std::string_view();
            !notApplied.empty()) {
            text += ": none, as " + std::string(notApplied) + "\n";
            continue;
        }
        if (!list.Enabled || list.Count() == 0) {
            text += ": none\n";
            continue;
        }
        text += ":\n";
        for (int i = 0; i < list.Count(); ++i)
            text += (i == list.ItemIndex ? "  * " : "    ") + Quoted(list.Items[static_cast<size_t>(i)]) + "\n";
    }
    return text;
}
