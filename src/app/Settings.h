// The remembered choices, kept with QSettings under "Ombrel"/"Quillon": the seven values
// with the names and meanings the program has always used, and beside them the newer
// ones (simultaneous conversions, volume, aspect, the open dialog's folder, the window's
// size and place).
//
// LoadSettings reads the seven in a fixed order and applies each one at once. Reading an
// integer that is missing (or not an integer) is a failed read: reading of the seven
// stops there and everything is written back from the current state, so that a first
// run leaves every value behind. The newer values are read after the seven; one that is
// missing or out of range keeps the current state and is no failure (settings of an
// older version keep working). Nothing here is ever reported to the user.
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

// The newer values, in the order in which they are written and read.
inline constexpr std::array<std::string_view, 6> NewerSettingNames{
    "SimultaneousConversions", "Volume", "AspectRatio", "OpenFolder", "WindowGeometry", "WhenDone"};

// What the program does when a batch has converted its files (the "When done" list).
enum class TWhenDone { Nothing, Quit, Suspend, PowerOff };
inline constexpr int WhenDoneCount = 4;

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
    // the newer values
    int &Simultaneous;               // 0 "Auto", 1..16
    int &VolumePosition;             // the volume track bar, 0..10
    TChoiceList &AspectRatio;
    std::string &OpenFolder;         // where the open dialog starts
    std::string &WindowGeometry;     // the window's size and place, as the toolkit saves it
    int &WhenDone;                   // TWhenDone as its number
};

// The program's settings store.
std::unique_ptr<QSettings> OpenSettings();

// True when the seven were read. On a failed read the state keeps what was applied so
// far and all values are saved from it.
bool LoadSettings(QSettings &Store, TSettingsState &State);
void SaveSettings(QSettings &Store, const TSettingsState &State);
