#include "ProfileChoices.h"
#include "QtText.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <charconv>

#include "ChoiceFields.h"
#include "ChoiceItems.h"
#include "ProfileNames.h"
#include "ProfileSteps.h"

namespace {

void Refill(TChoiceList &List, const TListFill &Fill)
{
    List.Assign(Fill.Items);
    if (List.Count() == 0)
        return;
    if (Fill.Default.empty() || !List.SelectText(Fill.Default))
        List.SetItemIndex(0);
}

// The channel list is fixed for the original profiles ("Stereo", "Mono") and refilled
// by those that offer more. Coming back to the fixed items keeps the choice when it is
// one of them; the channel rule below then does what the profile asks.
void FillChannels(TChoiceList &List, const TListFill &Fill)
{
    if (!Fill.Items.empty()) {
        Refill(List, Fill);
        return;
    }
    if (List.Count() == static_cast<int>(choices::AudioChannels.size()) &&
        std::equal(List.Items.begin(), List.Items.end(), choices::AudioChannels.begin()))
        return;
    const std::string kept = List.Text();
    List.Assign(choices::AudioChannels);
    if (!List.SelectText(kept))
        List.SetItemIndex(0);
}

void ApplyChannelRule(TProfileChoices &Choices, TChannelRule Rule)
{
    switch (Rule) {
    case TChannelRule::Reset:
        Choices.ComboAudioChannels.SetItemIndex(0);
        break;
    case TChannelRule::Mono:
        Choices.ComboAudioChannels.SelectText("Mono");
        break;
    case TChannelRule::Unchanged:
        break;
    }
}

// Selects the item equal to Wanted; no equal item leaves the selection as it was.
// Selects the rate list's item whose number (the text before its unit: "384  Kbps",
// "12200 bps", "23 CRF") is Value; no item has 0, which leaves the list as it is.
void SelectRate(TChoiceList &List, int32_t Value)
{
    if (Value <= 0)
        return;
    for (int index = 0; index < List.Count(); ++index) {
        const std::string item = List.Items[static_cast<std::size_t>(index)];
        int32_t number = 0;
        const std::size_t blank = item.find(' ');
        const char *end = item.data() + (blank == std::string::npos ? item.size() : blank);
        const auto [stop, error] = std::from_chars(item.data(), end, number);
        if (error == std::errc() && stop == end && stop != item.data() && number == Value) {
            List.SetItemIndex(index);
            return;
        }
    }
}

// The quality level's value: Rates at the level list's index, 0 when no level is chosen.
int32_t WantedRate(const TChoiceList &Level, const std::array<int32_t, 5> &Rates)
{
    const int level = Level.ItemIndex;
    return level >= 0 && level < 5 ? Rates[static_cast<std::size_t>(level)] : 0;
}

// The codec item of a side the profile takes over as it is (the libraries' word for a
// stream copy).
constexpr std::string_view StreamCopy = "copy";

bool OnlyCopies(const TListFill &Codecs)
{
    return !Codecs.Items.empty() &&
           std::all_of(Codecs.Items.begin(), Codecs.Items.end(), [](std::string_view item) { return item == StreamCopy; });
}

bool IsPictureControl(TProfileControl Control)
{
    switch (Control) {
    case TProfileControl::VideoQuality:
    case TProfileControl::FrameSize:
    case TProfileControl::FrameRate:
    case TProfileControl::VideoCodec:
    case TProfileControl::VideoBitrate:
    case TProfileControl::Aspect:
        return true;
    default:
        return false;
    }
}

} // namespace

std::string_view ChoiceNotApplied(const TheAVCodec &Profile, TProfileControl Control)
{
    const TProfileStep *step = FindProfileStep(Profile.TypeId);
    if (!step)
        return QT_TRANSLATE_NOOP("ProfileChoices", "it is not offered");
    const TListFill &codecs = IsPictureControl(Control) ? step->VideoCodecs : step->AudioCodecs;
    if (OnlyCopies(codecs))
        return QT_TRANSLATE_NOOP("ProfileChoices", "it copies the streams without re-encoding them");
    if (codecs.Items.empty())
        return IsPictureControl(Control) ? QT_TRANSLATE_NOOP("ProfileChoices", "it writes sound only")
                                         : QT_TRANSLATE_NOOP("ProfileChoices", "it writes no sound");
    return {};
}

QString ChoiceNotAppliedShown(std::string_view Why)
{
    return QCoreApplication::translate("ProfileChoices", std::string(Why).c_str());
}

std::string NotAppliedHint(const TheAVCodec &Profile, std::string_view Why)
{
    if (Why.empty())
        return {};
    return StdStringOf(QCoreApplication::translate("ProfileChoices", "\"%1\" does not use this choice: %2.")
        .arg(QStringOf(std::string(NameWithoutExtension(Profile.DisplayName))), ChoiceNotAppliedShown(Why)));
}

TProfileChoices::TProfileChoices()
{
    ComboOutputFormat.Assign(OutputFormatItems());
    ComboOutputFormat.SelectText(FirstRunProfile);
    ComboAudioChannels.Assign(choices::AudioChannels);
    ComboAudioChannels.SetItemIndex(0);
    ComboAspectRatio.Assign(choices::AspectRatios);
    ComboAspectRatio.SetItemIndex(0);
    ComboLetterBox.Assign(choices::LetterBox);
    ComboLetterBox.SetItemIndex(0);
    ComboVideoQuality.Assign(choices::QualityLevels);
    ComboVideoQuality.SetItemIndex(choices::NormalQuality);
    ComboAudioQuality.Assign(choices::QualityLevels);
    ComboAudioQuality.SetItemIndex(choices::NormalQuality);

    for (TChoiceList *hidden : {&ComboVideoCodec, &ComboAudioCodec, &ComboSamplingRate, &ComboVideoBitrate,
                                &ComboAudioBitrate, &ComboLetterBox, &ComboAspectRatio})
        hidden->Visible = false;
}

void TProfileChoices::ShowWindow()
{
    ComboOutputFormatChange();
    ApplyQualityPreset();
}

bool TProfileChoices::ComboOutputFormatChange()
{
    const std::string text = ComboOutputFormat.Text();
    if (IsOutputFormatSeparator(text)) {
        ComboOutputFormat.SetItemIndex(LastFormatIndex);
        return false;
    }
    if (const TheAVCodec *row = FindProfile(text)) {
        OutputExtension = row->Extension;
        FillProfileChoices(*row);
    }
    LastFormatIndex = ComboOutputFormat.ItemIndex;
    ApplyProfileLimits();
    return true;
}

bool TProfileChoices::SelectOutputFormat(std::string_view DisplayName)
{
    if (!ComboOutputFormat.SelectText(DisplayName))
        return false;
    return ComboOutputFormatChange();
}

void TProfileChoices::FillProfileChoices(const TheAVCodec &Row)
{
    const TProfileStep *step = FindProfileStep(Row.TypeId);
    if (!step)
        return;
    Refill(ComboVideoCodec, step->VideoCodecs);
    Refill(ComboVideoSize, step->FrameSizes);
    Refill(ComboVideoBitrate, step->VideoBitrates);
    Refill(ComboVideoFramerate, step->FrameRates);
    Refill(ComboAudioCodec, step->AudioCodecs);
    Refill(ComboAudioBitrate, step->AudioBitrates);
    Refill(ComboSamplingRate, step->SampleRates);
    FillChannels(ComboAudioChannels, step->ChannelChoices);
    ApplyChannelRule(*this, step->Channels);
}

void TProfileChoices::ApplyProfileLimits()
{
    const std::string name = ComboOutputFormat.Text();
    const TheAVCodec *profile = FindProfile(name);
    const bool audioOnly = IsAudioOnlyProfile(name);
    for (const TChoiceField &field : ChoiceFields()) {
        std::string_view why = profile ? ChoiceNotApplied(*profile, field.Control) : std::string_view();
        if (why.empty() && audioOnly && IsPictureControl(field.Control))
            why = "it writes sound only";
        TChoiceList &list = this->*field.List;
        list.Enabled = why.empty();
        list.NotApplied = profile ? NotAppliedHint(*profile, why) : std::string();
    }
    VolumeNotApplied = profile ? NotAppliedHint(*profile, ChoiceNotApplied(*profile, TProfileControl::Volume))
                               : std::string();
}

void TProfileChoices::ApplyQualityPreset()
{
    const Quality *row = FindQuality(ComboOutputFormat.Text());
    if (!row)
        return;
    // The values are in the lists' own units (the AMR lists in bit/s), so the numbers match.
    SelectRate(ComboVideoBitrate, WantedRate(ComboVideoQuality, row->VideoRates));
    SelectRate(ComboAudioBitrate, WantedRate(ComboAudioQuality, row->AudioRates));
}

void TProfileChoices::ComboVideoQualityMouseEnter()
{
    ComboVideoQuality.Hint = ComboVideoBitrate.Text();
}

void TProfileChoices::ComboAudioQualityMouseEnter()
{
    ComboAudioQuality.Hint = ComboAudioBitrate.Text();
}

void TProfileChoices::SetChoicesEnabled(bool Enabled)
{
    for (TChoiceList *list : {&ComboOutputFormat, &ComboVideoSize, &ComboVideoBitrate, &ComboVideoFramerate,
                              &ComboAudioBitrate, &ComboAudioChannels, &ComboVideoCodec, &ComboSamplingRate,
                              &ComboAudioCodec, &ComboAspectRatio, &ComboLetterBox, &ComboVideoQuality,
                              &ComboAudioQuality})
        list->Enabled = Enabled;
    if (Enabled)
        ApplyProfileLimits();
}
