/*
 * Keeps, for each profile id, the text of the item last chosen in five panel lists, plus whether
 * the activity log pane is shown. Remember copies the selected profile's list texts into the map.
 * Recall selects them back and then reapplies the quality preset. LoadPanelMemory and
 * SavePanelMemory move the map and the flag to and from QSettings. There the texts sit under
 * "Profiles/<id>/<key>", with the flag beside them.
 */
#include "PanelMemory.h"

#include <QSettings>
#include <QString>

#include <algorithm>
#include <array>
#include <string_view>

#include "ChoiceFields.h"
#include "ProfileChoices.h"
#include "ProfileTable.h"
#include "QtText.h"

namespace {

// Remember, LoadPanelMemory and IsRememberedPanelList all go by this table, so a list left out
// here is neither kept, loaded nor restored.
constexpr std::array<std::string_view, 5> PanelLists{"video-quality", "size", "frame-rate", "audio-quality",
                                                     "channels"};
constexpr char ProfilesGroup[] = "Profiles";
constexpr char ActivityLogKey[] = "ActivityLog";

// The id the selected profile is kept under; empty when no profile is selected.
std::string SelectedId(const TProfileChoices &Choices)
{
    const TheAVCodec *profile = Choices.SelectedProfile();
    return profile ? std::string(profile->Id) : std::string();
}

} // namespace

bool IsRememberedPanelList(const std::string &Key)
{
    return std::find(PanelLists.begin(), PanelLists.end(), Key) != PanelLists.end();
}

void TPanelMemory::Remember(const TProfileChoices &Choices)
{
    const std::string id = SelectedId(Choices);
    if (id.empty())
        return;
    // Creates the profile's entry on first use. An item kept earlier stays when its list now shows
    // no text, because empty texts are skipped below.
    std::map<std::string, std::string> &kept = Profiles[id];
    for (std::string_view key : PanelLists) {
        const TChoiceField *field = FindChoiceField(key);
        const std::string item = (Choices.*field->List).Text();
        if (!item.empty())
            kept[std::string(key)] = item;
    }
}

bool TPanelMemory::Recall(TProfileChoices &Choices) const
{
    const auto found = Profiles.find(SelectedId(Choices));
    if (found == Profiles.end())
        return false;
    // Keys that name no choice field, or a field outside the five lists, are passed over. An item
    // the profile no longer offers leaves its list as it is.
    for (const auto &[key, item] : found->second)
        if (const TChoiceField *field = FindChoiceField(key); field && IsRememberedPanelList(key))
            (Choices.*field->List).SelectText(item);
    Choices.ApplyQualityPreset();
    return true;
}

void LoadPanelMemory(QSettings &Store, TPanelMemory &Memory)
{
    // The current value is the fallback, so a settings file without the key keeps the flag as it
    // was.
    Memory.ActivityLogShown = Store.value(ActivityLogKey, Memory.ActivityLogShown).toBool();
    Store.beginGroup(ProfilesGroup);
    for (const QString &id : Store.childGroups()) {
        // Only profiles the program offers; a stray group is left alone.
        if (!FindProfileById(StdStringOf(id)))
            continue;
        Store.beginGroup(id);
        for (std::string_view key : PanelLists)
            if (const QVariant item = Store.value(QStringOf(key)); item.isValid() && !item.toString().isEmpty())
                Memory.Profiles[StdStringOf(id)][std::string(key)] = StdStringOf(item.toString());
        Store.endGroup();
    }
    Store.endGroup();
}

void SavePanelMemory(QSettings &Store, const TPanelMemory &Memory)
{
    Store.setValue(ActivityLogKey, Memory.ActivityLogShown ? 1 : 0);
    Store.beginGroup(ProfilesGroup);
    for (const auto &[id, kept] : Memory.Profiles)
        for (const auto &[key, item] : kept)
            Store.setValue(QStringOf(id) + "/" + QStringOf(key), QStringOf(item));
    Store.endGroup();
    Store.sync();
}
