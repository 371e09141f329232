// "My presets": a profile and every choice made for it, saved under a name, shared by
// the window and quillon-cli, and exchanged as JSON files.
//
// A preset names its profile by the profile's stable id ("mp4-h264"), never by its
// display name, so that rewording a name keeps the preset working. Its choices are the
// selected items of the choice lists by their exact text (ChoiceFields.h), the volume
// track bar's position and the overwrite box. Only what the profile can carry out is
// kept: an audio profile's preset has no frame size, a copy profile's has no choices.
// The bit-rate lists follow the quality levels; a bit rate is kept only when it is not
// the one the levels pick, so that a level changed later still picks its rate.
//
// A preset file (and each entry of the store, PresetStore.h) is one JSON object:
//   {"format": "quillon-preset", "version": 1, "name": "Phone clips",
//    "profile": "mp4-h264", "choices": {"video-quality": "Higher", "size": "720p"},
//    "volume": 5, "overwrite": false}
// Reading one checks everything before anything is taken, and refuses the first fault
// with a TPresetError naming its field ("choices.size", "version", "profile").
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "EncodingOptions.h"

struct TProfileChoices;

// The version this program writes and the newest it reads.
inline constexpr int PresetVersion = 1;
inline constexpr std::string_view PresetFormat = "quillon-preset";
inline constexpr std::size_t MaxPresetNameLength = 100;

// A choice as the preset keeps it: the field's key ("size") and the item's text.
using TPresetChoice = std::pair<std::string, std::string>;

struct TPreset {
    std::string Name;
    std::string ProfileId;                  // "mp4-h264"
    std::vector<TPresetChoice> Choices;     // in the order of ChoiceFields()
    int VolumePosition = DefaultVolumePosition;
    bool Overwrite = false;

    bool operator==(const TPreset &) const = default;
};

// A preset that cannot be taken; Field names what is wrong ("choices.size"), and what()
// reads "Field: why".
class TPresetError : public std::runtime_error {
public:
    TPresetError(std::string Field, const std::string &Why)
        : std::runtime_error(Field.empty() ? Why : Field + ": " + Why), Field(std::move(Field))
    {
    }
    std::string Field;
};

// The preset of the lists as they stand: the selected profile (which must be an offered
// one) and the items it can carry out. Raises TPresetError("name") for a name that is
// empty, too long or holds control characters, and TPresetError("profile") when no
// offered profile is selected.
TPreset CapturePreset(const std::string &Name, const TProfileChoices &Choices, int VolumePosition, bool Overwrite);

// The lists as the preset sets them: the profile selected, its quality levels and their
// rates, then the items. Raises TPresetError naming the first field the profile does not
// offer or cannot carry out, or a volume outside 0..10.
TProfileChoices PresetChoices(const TPreset &Preset);

// A preset's name as the store and the files accept it; raises TPresetError("name").
void CheckPresetName(std::string_view Name);

// The preset as a JSON object's text (indented, UTF-8).
std::string PresetJson(const TPreset &Preset);

// Reads one preset from a JSON text and checks it whole (PresetChoices included);
// raises TPresetError for text that is not JSON, a newer version, a missing or mistyped
// field, an unknown profile, a choice the profile does not offer, or a value out of range.
TPreset ReadPresetJson(std::string_view Text);

// The same for a file; a file that cannot be read raises TPresetError with an empty field.
TPreset ReadPresetFile(const std::string &Path);

// Writes the preset to Path, replacing it whole or not at all; raises TPresetError with
// an empty field when it cannot be written.
void WritePresetFile(const TPreset &Preset, const std::string &Path);
