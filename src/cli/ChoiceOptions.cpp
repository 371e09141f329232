#include "ChoiceOptions.h"

#include "ProfileTable.h"

namespace {

const std::vector<TChoiceOption> Options{
    {"--video-quality", &TProfileChoices::ComboVideoQuality, "video quality levels", true},
    {"--audio-quality", &TProfileChoices::ComboAudioQuality, "audio quality levels", true},
    {"--video-codec", &TProfileChoices::ComboVideoCodec, "video codecs", false},
    {"--size", &TProfileChoices::ComboVideoSize, "frame sizes", false},
    {"--video-bitrate", &TProfileChoices::ComboVideoBitrate, "video bit rates", false},
    {"--frame-rate", &TProfileChoices::ComboVideoFramerate, "frame rates", false},
    {"--audio-codec", &TProfileChoices::ComboAudioCodec, "audio codecs", false},
    {"--audio-bitrate", &TProfileChoices::ComboAudioBitrate, "audio bit rates", false},
    {"--sample-rate", &TProfileChoices::ComboSamplingRate, "sample rates", false},
    {"--channels", &TProfileChoices::ComboAudioChannels, "channel choices", false},
    {"--aspect", &TProfileChoices::ComboAspectRatio, "aspect choices", false},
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

std::string ProfileLines()
{
    std::string lines;
    for (std::string_view name : OfferedProfiles())
        lines += "\n  " + Quoted(name);
    return lines;
}

void SelectProfile(TProfileChoices &Choices, const std::string &Profile)
{
    if (Profile.empty() || IsOutputFormatSeparator(Profile) || !Choices.SelectOutputFormat(Profile))
        throw TCliUsageError("--profile " + Quoted(Profile) + ": no such profile; the profiles are:" +
                             ProfileLines());
}

// A greyed-out list (the video settings of an audio profile) offers nothing either.
void SelectItem(TProfileChoices &Choices, const TChoiceOption &Option, const std::string &Text)
{
    TChoiceList &list = Choices.*Option.List;
    const std::string where = std::string(Option.Name) + " " + Quoted(Text) + ": ";
    const std::string profile = Quoted(Choices.ComboOutputFormat.Text());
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

TProfileChoices ApplyChoices(const std::string &Profile, const std::vector<TNamedChoice> &Choices)
{
    TProfileChoices choices;
    SelectProfile(choices, Profile.empty() ? std::string(FirstRunProfile) : Profile);
    ApplyNamed(choices, Choices, true);
    choices.ApplyQualityPreset();
    ApplyNamed(choices, Choices, false);
    return choices;
}

std::string DescribeChoices(const TProfileChoices &Choices)
{
    std::string text = "Profile " + Quoted(Choices.ComboOutputFormat.Text()) + " (" + Choices.OutputExtension + ")\n";
    for (const TChoiceOption &option : Options) {
        const TChoiceList &list = Choices.*option.List;
        text += std::string(option.Name) + " (" + std::string(option.Items) + ")";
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
