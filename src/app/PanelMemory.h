// What the settings panel remembers beyond the settings of old: for each profile the
// choices the user last made in its panel lists (video and audio quality, frame size,
// frame rate, channels), so that coming back to a profile, now or in a later session,
// brings back its own choices; and whether the activity log pane is shown.
//
// Kept in the settings file beside the older values, under "Profiles/<id>/<list key>"
// (the keys of ChoiceFields: "video-quality", "size", ...) with the item's text, which
// stays right when a profile's lists change order; and "ActivityLog". A settings file
// without them (an older version's) leaves the profiles with the quality levels it holds
// and the rest of the panel at each profile's defaults.
#pragma once

#include <map>
#include <string>

class QSettings;
struct TProfileChoices;

struct TPanelMemory {
    // profile id -> list key -> the item's text
    std::map<std::string, std::map<std::string, std::string>> Profiles;
    bool ActivityLogShown = false;

    // Keeps the panel lists' selections as the choices of the selected profile.
    void Remember(const TProfileChoices &Choices);
    // Selects what was kept for the selected profile (items it no longer offers are
    // passed over), then the bit rates the quality levels stand for. False, and nothing
    // changed, when nothing was kept for it.
    bool Recall(TProfileChoices &Choices) const;
};

// The panel lists the memory keeps, by their ChoiceFields keys.
bool IsRememberedPanelList(const std::string &Key);

void LoadPanelMemory(QSettings &Store, TPanelMemory &Memory);
void SavePanelMemory(QSettings &Store, const TPanelMemory &Memory);
