// The seven remembered choices, kept with QSettings under "Ombrel"/"Quillon" with the
// value names the program has always used.
//
// LoadSettings reads them in a fixed order and applies each one at once. Reading an
// integer that is missing (or not an integer) is a failed read: reading stops there and
// everything is written back from the current state, so that a first run leaves all
// seven values behind. Nothing here is ever reported to the user.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

class QSettings;
struct TChoiceList;

inline constexpr std::string_view SettingsOrganization = "Ombrel";
inline constexpr std::string_view SettingsApplication = "Quillon";

// In the order in which they are written and read.
inline constexpr std::array<std::string_view, 7> SettingNames{
    "Output Folder", "ComboOutputFormat", "Overwrite", "DropDownItems", "LetterBox", "VideoQuality", "AudioQuality"};

// The spin edit's range for the profile drop-down's visible rows.
inline constexpr int MinDropDownItems = 26;
inline constexpr int MaxDropDownItems = 47;

// The state the values come from and go to.
struct TSettingsState {
    std::string &OutputFolder;
    TChoiceList &OutputFormat;
    bool &Overwrite;
    int &DropDownItems;
    TChoiceList &LetterBox;
    TChoiceList &VideoQuality;
    TChoiceList &AudioQuality;
};

// The program's settings store.
std::unique_ptr<QSettings> OpenSettings();

// True when every value was read. On a failed read the state keeps what was applied so
// far and all values are saved from it.
bool LoadSettings(QSettings &Store, TSettingsState &State);
void SaveSettings(QSettings &Store, const TSettingsState &State);
