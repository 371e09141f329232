/*
 * Turns the choice-field table into the command line's choice flags and applies a profile and
 * named choices to a TProfileChoices. Any choice that cannot apply is refused with a
 * TCliUsageError that says why and what is offered. ApplyChoices selects the profile, checks the
 * volume and selects the quality-level choices. It then runs ApplyQualityPreset and only after
 * that selects the remaining named choices. DescribeChoices prints the same lists back with the
 * selected item marked.
 */
#include "ChoiceOptions.h"

#include "ChoiceFields.h"
#include "CliText.h"
#include "EncodingOptions.h"
#include "ProfileNames.h"
#include "ProfileTable.h"

namespace {

// The command line's flags are the choice fields that have one: "--" + the field's key.
const std::vector<TChoiceOption> &Options()
{
    // The flag text of every field, in table order, kept in a static of its own so the strings
    // last as long as the program.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> flags;
        for (const TChoiceField &field : ChoiceFields())
            flags.push_back("--" + std::string(field.Key));
        return flags;
    }();
    static const std::vector<TChoiceOption> options = [] {
        std::vector<TChoiceOption> flags;
        size_t index = 0;
        for (const TChoiceField &field : ChoiceFields()) {
            // The name index advances for every field, taken or not, so it stays at the field's
            // own position.
            const std::string &name = names[index++];
            if (field.OnCommandLine)
                flags.push_back({name, field.List, field.Items, field.QualityLevel, field.Control});
        }
        return flags;
    }();
    return options;
}

// The field a named choice stands for: its flag, or "--" + the key of a field that only
// a preset sets (the letter box).
const TChoiceField *FieldOfNamed(std::string_view Name)
{
    // A name without the leading -- never matches; --x looks up the field keyed x.
    return Name.starts_with("--") ? FindChoiceField(Name.substr(2)) : nullptr;
}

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
        // Example: three profiles give A "a", B "b" and C "c".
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
    // A spelling that finds no row, or a row the choices refuse to select, is refused with the
    // nearest profiles and the count of all offered.
    if (!row || !Choices.SelectProfile(*row))
        throw TCliUsageError(CliText::tr("--profile %1: no such profile; the nearest are %2 (--list-profiles shows all %3)")
                                 .arg(CliQuoted(Profile), QStringOf(NearestProfilesText(Profile)),
                                      QString::number(OfferedProfiles().size())));
    return *row;
}

// A choice the profile cannot carry out is refused with the reason (ChoiceNotApplied);
// a list the profile empties (FLAC's bit rates) offers nothing either.
void SelectItem(TProfileChoices &Choices, std::string_view Name, const TChoiceField &Option, const std::string &Text)
{
    // The option's pointer to member picks which list of these choices is changed.
    TChoiceList &list = Choices.*Option.List;
    const QString where = QStringOf(Name) + " " + CliQuoted(Text) + ": ";
    // The profile is named in the messages as the list shows it.
    const QString profile = CliQuoted(Choices.ComboOutputFormat.Text());
    const QString items = QCoreApplication::translate("ChoiceFields", std::string(Option.Items).c_str());
    const TheAVCodec *selected = Choices.SelectedProfile();
    // With no selected profile there is no reason to refuse, and the checks go on to the list
    // itself.
    const std::string_view notApplied = selected ? ChoiceNotApplied(*selected, Option.Control) : std::string_view();
    if (!notApplied.empty())
        throw TCliUsageError(where + CliText::tr("the profile %1 offers no %2: %3")
                                         .arg(profile, items, ChoiceNotAppliedShown(notApplied)));
    // A disabled or empty list offers nothing; otherwise text that matches no item is refused with
    // every item listed, one per line.
    if (!list.Enabled || list.Count() == 0)
        throw TCliUsageError(where + CliText::tr("the profile %1 offers no %2").arg(profile, items));
    if (!list.SelectText(Text))
        throw TCliUsageError(where + CliText::tr("the profile %1 offers these %2:").arg(profile, items) +
                             QStringOf(ItemLines(list.Items)));
}

void ApplyNamed(TProfileChoices &Choices, const std::vector<TNamedChoice> &Named, bool QualityLevels)
{
    // Names that match no field are passed over without error, as are fields that belong to the
    // other pass.
    for (const auto &[name, text] : Named) {
        const TChoiceField *field = FieldOfNamed(name);
        if (field && field->QualityLevel == QualityLevels)
            SelectItem(Choices, name, *field, text);
    }
}

} // namespace

const std::vector<TChoiceOption> &ChoiceOptions()
{
    return Options();
}

const TChoiceOption *FindChoiceOption(std::string_view Name)
{
    // A linear search by exact flag text; nullptr when none matches.
    for (const TChoiceOption &option : Options())
        if (option.Name == Name)
            return &option;
    return nullptr;
}

std::vector<std::string_view> OfferedProfiles()
{
    std::vector<std::string_view> names;
    for (const TheAVCodec *row : OfferedProfileRows())
        names.push_back(row->DisplayName);
    return names;
}

TProfileChoices ApplyChoices(const std::string &Profile, const std::vector<TNamedChoice> &Choices, int VolumePosition)
{
    TProfileChoices choices;
    // An empty profile name falls back to the first-run profile.
    const TheAVCodec &row = SelectProfile(choices, Profile.empty() ? std::string(FirstRunProfileId) : Profile);
    // The track bar's middle leaves the sound as it is, which every profile can do.
    const std::string_view volumeNotApplied = ChoiceNotApplied(row, TProfileControl::Volume);
    // Only a volume that is set (not negative) and off the default position needs a profile that
    // can change it.
    if (VolumePosition >= 0 && VolumePosition != DefaultVolumePosition && !volumeNotApplied.empty())
        throw TCliUsageError(CliText::tr("--volume %1: the profile %2 cannot change the volume: %3")
                                 .arg(QString::number(VolumePosition), CliQuoted(row.DisplayName),
                                      ChoiceNotAppliedShown(volumeNotApplied)));
    ApplyNamed(choices, Choices, true);
    choices.ApplyQualityPreset();
    ApplyNamed(choices, Choices, false);
    return choices;
}

std::string DescribeChoices(const TProfileChoices &Choices)
{
    const TheAVCodec *row = Choices.SelectedProfile();
    std::string text = "Profile " + Quoted(Choices.ComboOutputFormat.Text()) + " (" + Choices.OutputExtension + ")\n";
    // Each option shows either the reason the profile does not apply it, none for a disabled or
    // empty list, or every item with * before the selected one.
    for (const TChoiceOption &option : Options()) {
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
