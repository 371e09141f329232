// The saved presets: one JSON file in the user's configuration folder, beside the
// window's settings ($XDG_CONFIG_HOME/Ombrel/Quillon-presets.json, ~/.config when the
// variable is unset), read and written by the window and quillon-cli alike:
//   {"format": "quillon-presets", "version": 1, "presets": [ <preset>, ... ]}
// with each preset as a preset file holds it (Presets.h).
//
// Every change reads the file again, changes it and writes it whole (a new file renamed
// over the old one), so that the window and a command line running at the same time
// do not lose each other's presets more than the last change. A file that cannot be
// read as presets is never written over: the change is refused with the reason.
#pragma once

#include <string>
#include <vector>

#include "Presets.h"

inline constexpr std::string_view PresetStoreFormat = "quillon-presets";

// Where the presets are kept.
std::string DefaultPresetStorePath();

enum class TPresetAdd { Added, Replaced, NameTaken };

class TPresetStore {
public:
    explicit TPresetStore(std::string Path = DefaultPresetStorePath());

    const std::string &Path() const { return FilePath; }

    // The presets in the order they were added; none when the file does not exist.
    // Raises TPresetError for a file that is not a store of presets.
    std::vector<TPreset> List() const;
    // The preset with exactly this name; raises TPresetError("name") when there is none.
    TPreset Find(const std::string &Name) const;
    bool Contains(const std::string &Name) const;

    // Adds the preset, checked whole (PresetChoices). A name in use is replaced when
    // Replace is set (keeping its place), else nothing changes and NameTaken is returned:
    // the caller offers to replace it or to choose another name.
    TPresetAdd Add(const TPreset &Preset, bool Replace);
    // Replaces the named preset's settings by Preset's, keeping its name and place.
    void Update(const std::string &Name, const TPreset &Preset);
    // False (nothing changed) when NewName is another preset's.
    bool Rename(const std::string &Name, const std::string &NewName);
    void Remove(const std::string &Name);

    // Import: the preset of a file, checked whole, added as Add does. The name is the
    // file's unless NewName is given.
    TPresetAdd Import(const std::string &File, bool Replace, const std::string &NewName = std::string());
    // Export: the named preset to a file.
    void Export(const std::string &Name, const std::string &File) const;

private:
    void Write(const std::vector<TPreset> &Presets) const;
    static std::vector<TPreset>::iterator Named(std::vector<TPreset> &Presets, const std::string &Name);

    std::string FilePath;
};
