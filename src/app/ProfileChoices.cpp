/*
 * Keeps the window's choice lists in step with the selected output profile. A format change looks
 * up the profile's choice step, refills each list through Refill or FillChannels and applies its
 * channel rule. ApplyProfileLimits then disables the lists the profile cannot carry out, each with
 * a translated hint built from ChoiceNotApplied's English reason. ApplyQualityPreset turns the two
 * quality levels into bit-rate selections through the profile's quality row, so it has to run
 * after the lists are refilled. The state lives in the lists themselves plus LastFormatIndex,
 * OutputExtension and VolumeNotApplied.
 */
#include "ProfileChoices.h"
#include "QtText.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

#include "ChoiceFields.h"
#include "ChoiceItems.h"
#include "ProfileNames.h"
#include "ProfileSteps.h"

namespace {

// Replaces the items and preselects Fill.Default by exact text, falling back to the first item
// when the default is empty or no item has that text; an empty fill leaves the list empty and
// selects nothing here.
void Refill(TChoiceList &List, const TListFill &Fill)
{
    List.Assign(Fill.Items);
    if (List.Count() == 0)
        return;
    if (Fill.Default.empty() || !List.SelectText(Fill.Default))
        List.SetItemIndex(0);
}

// The channel list is fixed for the original profiles ("Stereo", "Mono") and refilled
// by those that offer more. Coming back to the fixed items keeps the channel count when
// one of them has it; the channel rule below then does what the profile asks.
void FillChannels(TChoiceList &List, const TListFill &Fill)
{
    // A profile with its own channel items gets them like any other list.
    if (!Fill.Items.empty()) {
        Refill(List, Fill);
        return;
    }
    const auto isFixed = [&](std::size_t i) {
        return List.Items[i] == choices::AudioChannels[i].Text && List.Values[i] == choices::AudioChannels[i].Value;
    };
    // The list already holds exactly the two fixed items, so nothing is reassigned and the current
    // selection stays as it is.
    if (List.Count() == static_cast<int>(choices::AudioChannels.size()) && isFixed(0) && isFixed(1))
        return;
    // Coming back from a profile's own items: the selected value is looked up among the fixed
    // items, and the first item is taken when none has it.
    const choices::TValue kept = List.Value();
    List.Assign(choices::AudioChannels);
    if (!List.SelectValue(kept))
        List.SetItemIndex(0);
}

void ApplyChannelRule(TProfileChoices &Choices, TChannelRule Rule)
{
    switch (Rule) {
    // Selects the first item of whatever list FillChannels left, which is the profile's own first
    // item when it brought its own channel items.
    case TChannelRule::Reset:
        Choices.ComboAudioChannels.SetItemIndex(0);
        break;
    case TChannelRule::Mono:
        Choices.ComboAudioChannels.SelectValue(choices::Channels(1));
        break;
    case TChannelRule::Unchanged:
        break;
    }
}

// The quality level's value: the item value at the level list's index in the profile's
// quality row, TNoValue when no level is chosen or the row has no value there.
choices::TValue WantedValue(const TChoiceList &Level, const std::array<int32_t, 5> &Rates, TLevelUnit Unit)
{
    // The level is the list's index 0..4, matching the five entries of the rate row. For example,
    // an audio level at index 2 with the mp4-h264 row gives AacRates[2] = 160 in kilobits; a
    // negative index gives no value.
    const int level = Level.ItemIndex;
    return level >= 0 && level < 5 ? LevelValue(Rates[static_cast<std::size_t>(level)], Unit) : choices::TValue{};
}

// The codec item of a side the profile takes over as it is (the libraries' word for a
// stream copy).
bool OnlyCopies(const TListFill &Codecs)
{
    // An empty codec list is not a copy; that case falls through to the caller's sound-only or
    // no-sound answer.
    return !Codecs.Items.empty() && std::all_of(Codecs.Items.begin(), Codecs.Items.end(), [](const choices::TItem &item) {
               return item.Value == choices::CopyCodec.Value;
           });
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
    // A type id without a step is refused for every control.
    const TProfileStep *step = FindProfileStep(Profile.TypeId);
    if (!step)
        return QT_TRANSLATE_NOOP("ProfileChoices", "it is not offered");
    // The side is chosen by the control: picture controls read the video codecs, the rest, Volume
    // included, read the audio codecs.
    const TListFill &codecs = IsPictureControl(Control) ? step->VideoCodecs : step->AudioCodecs;
    // Each reason is a string literal that is only marked for translation, so the returned view
    // points at static text and stays valid; ChoiceNotAppliedShown translates it later.
    if (OnlyCopies(codecs))
        return QT_TRANSLATE_NOOP("ProfileChoices", "it copies the streams without re-encoding them");
    if (codecs.Items.empty())
        return IsPictureControl(Control) ? QT_TRANSLATE_NOOP("ProfileChoices", "it writes sound only")
                                         : QT_TRANSLATE_NOOP("ProfileChoices", "it writes no sound");
    return {};
}

QString ChoiceNotAppliedShown(std::string_view Why)
{
    // The English reason is itself the source text looked up in the "ProfileChoices" context,
    // which is why ChoiceNotApplied marks each reason in that same context; a reason without a
    // translation comes back unchanged.
    return QCoreApplication::translate("ProfileChoices", std::string(Why).c_str());
}

std::string NotAppliedHint(const TheAVCodec &Profile, std::string_view Why)
{
    // ApplyProfileLimits stores this empty result in NotApplied for every list the profile can
    // use.
    if (Why.empty())
        return {};
    // The profile is named without its " (*.ext)" ending, and both the name and the translated
    // reason are inserted into the translated frame sentence.
    return StdStringOf(QCoreApplication::translate("ProfileChoices", "\"%1\" does not use this choice: %2.")
        .arg(QStringOf(std::string(NameWithoutExtension(Profile.DisplayName))), ChoiceNotAppliedShown(Why)));
}

TProfileChoices::TProfileChoices()
{
    ComboOutputFormat.Assign(OutputFormatChoiceItems());
    // Only the drop-down item is selected and no handler runs, so OutputExtension stays empty as
    // well.
    ComboOutputFormat.SelectValue(choices::TProfileId{FirstRunProfileId});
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

    // Hiding sets only Visible; these lists are still read, and Enabled is left to
    // ApplyProfileLimits.
    for (TChoiceList *hidden : {&ComboVideoCodec, &ComboAudioCodec, &ComboSamplingRate, &ComboVideoBitrate,
                                &ComboAudioBitrate, &ComboLetterBox, &ComboAspectRatio})
        hidden->Visible = false;
}

void TProfileChoices::ShowWindow()
{
    // The format change comes first so that the quality preset selects among the new profile's
    // bit-rate items rather than the empty lists the constructor left.
    ComboOutputFormatChange();
    ApplyQualityPreset();
}

const TheAVCodec *TProfileChoices::SelectedProfile() const
{
    // Separators carry no value, so ValueAs gives null for them and the result is nullptr.
    const choices::TProfileId *id = ComboOutputFormat.ValueAs<choices::TProfileId>();
    return id ? FindProfileById(id->Id) : nullptr;
}

bool TProfileChoices::ComboOutputFormatChange()
{
    if (IsOutputFormatSeparator(ComboOutputFormat.Text())) {
        // LastFormatIndex is not updated on this path, so picking separators repeatedly keeps
        // returning to the same accepted item.
        ComboOutputFormat.SetItemIndex(LastFormatIndex);
        return false;
    }
    // An item without a profile id keeps the previous lists and extension, yet its index is still
    // remembered and the limits are recomputed with no profile, which enables every list.
    if (const TheAVCodec *row = SelectedProfile()) {
        OutputExtension = row->Extension;
        FillProfileChoices(*row);
    }
    LastFormatIndex = ComboOutputFormat.ItemIndex;
    // The limits follow the refill so that enable states and hints describe the new profile; the
    // bit rates are not re-picked here.
    ApplyProfileLimits();
    return true;
}

bool TProfileChoices::SelectProfile(const TheAVCodec &Profile)
{
    // The rows the drop-down never offers have no id, and no item carries an empty one.
    if (Profile.Id.empty() || !ComboOutputFormat.SelectValue(choices::TProfileId{Profile.Id}))
        return false;
    return ComboOutputFormatChange();
}

bool TProfileChoices::SelectOutputFormat(std::string_view DisplayName)
{
    // Matches exact text only. A separator's text is found too, and the handler then puts the
    // previous index back and returns false.
    if (!ComboOutputFormat.SelectText(DisplayName))
        return false;
    return ComboOutputFormatChange();
}

void TProfileChoices::FillProfileChoices(const TheAVCodec &Row)
{
    const TProfileStep *step = FindProfileStep(Row.TypeId);
    // Without a step every list keeps the previous profile's items.
    if (!step)
        return;
    Refill(ComboVideoCodec, step->VideoCodecs);
    Refill(ComboVideoSize, step->FrameSizes);
    Refill(ComboVideoBitrate, step->VideoBitrates);
    Refill(ComboVideoFramerate, step->FrameRates);
    Refill(ComboAudioCodec, step->AudioCodecs);
    Refill(ComboAudioBitrate, step->AudioBitrates);
    Refill(ComboSamplingRate, step->SampleRates);
    // Channels come after the other lists, and the rule comes after FillChannels, so Reset and
    // Mono act on the list the new profile left.
    FillChannels(ComboAudioChannels, step->ChannelChoices);
    ApplyChannelRule(*this, step->Channels);
}

void TProfileChoices::ApplyProfileLimits()
{
    const TheAVCodec *profile = SelectedProfile();
    // Audio-only is decided by id as a second check, so the picture lists stay grey even where the
    // profile's step gives no reason.
    const bool audioOnly = profile && IsAudioOnlyProfile(*profile);
    for (const TChoiceField &field : ChoiceFields()) {
        std::string_view why = profile ? ChoiceNotApplied(*profile, field.Control) : std::string_view();
        // The literal matches ChoiceNotApplied's reason text, so NotAppliedHint finds the same
        // translation for it.
        if (why.empty() && audioOnly && IsPictureControl(field.Control))
            why = "it writes sound only";
        TChoiceList &list = this->*field.List;
        // Every field is recomputed, so a list disabled for the previous profile is enabled again
        // when the new one can use it; with no profile every list is enabled and has no hint.
        list.Enabled = why.empty();
        list.NotApplied = profile ? NotAppliedHint(*profile, why) : std::string();
    }
    VolumeNotApplied = profile ? NotAppliedHint(*profile, ChoiceNotApplied(*profile, TProfileControl::Volume))
                               : std::string();
}

void TProfileChoices::ApplyQualityPreset()
{
    const TheAVCodec *profile = SelectedProfile();
    const Quality *row = profile ? FindQuality(*profile) : nullptr;
    // Returns early when no profile is selected or its type id lies outside the quality table.
    if (!row)
        return;
    // A wanted value that no item has (or none at all) leaves the list as it was.
    ComboVideoBitrate.SelectValue(WantedValue(ComboVideoQuality, row->VideoRates, row->VideoUnit));
    ComboAudioBitrate.SelectValue(WantedValue(ComboAudioQuality, row->AudioRates, row->AudioUnit));
}

void TProfileChoices::ComboVideoQualityMouseEnter()
{
    // The hint is the bit-rate item's text as it stands: the one ApplyQualityPreset picked, or the
    // one left before when it found none.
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
    // Enabling first turns every list on and then lets the limits switch some off again;
    // VolumeNotApplied is refreshed only on this path.
    if (Enabled)
        ApplyProfileLimits();
}
