// The settings a row of the file list converts with: the profile, by its id, and the
// choices the user made for it, kept as the texts of the window's lists (the selected
// items) so that they read the same after a restart and after the profile table has
// grown. A row takes the panel's settings when it is added; selecting rows and
// changing a choice changes theirs.
#pragma once

#include <string>

#include "EncodingOptions.h"
#include "TrackChoices.h"
#include "TrimRange.h"

struct TProfileChoices;

struct TRowSettings {
    // The profile's id, "mp4-h264" (ProfileTable.h); empty: none given. A profile the
    // table does not know by id keeps what named it (FindProfileByIdOrName).
    std::string Profile;
    std::string VideoQuality;    // the lists' selected texts
    std::string VideoSize;
    std::string FrameRate;
    std::string AudioQuality;
    std::string Channels;
    int LetterBox = 0;           // the options dialog's indexes
    int AspectRatio = 0;
    int VolumePosition = DefaultVolumePosition;   // the volume track bar, 0..10
    // Where the row's output goes; empty: the window's output folder (a watched folder's
    // files have one of their own).
    std::string OutputFolder;
    // The file's own: the part of it converted and the tracks its output takes. They
    // stay with the row when the panel's profile or choices change.
    TTrimRange Trim;
    TTrackChoices Tracks;

    bool Given() const { return !Profile.empty(); }
    bool operator==(const TRowSettings &) const = default;
};

// The settings the lists show now.
TRowSettings CaptureSettings(const TProfileChoices &Choices, int VolumePosition);

// The lists as they stand for Settings: the profile selected and its lists filled, the
// quality levels and their rates, then the row's items. An item the profile does not
// offer (any more) leaves the profile's own preselection; a profile that is gone leaves
// the first-run profile.
TProfileChoices ChoicesFor(const TRowSettings &Settings);

// Row's settings after the panel went from Before to After: a new profile brings all of
// After; otherwise only what changed is taken, the row keeps the rest of its own.
TRowSettings WithChanges(const TRowSettings &Row, const TRowSettings &Before, const TRowSettings &After);

// The profile's display name, "MP4 - H.264 Video (*.mp4)", for a row's Profile.
std::string ProfileDisplayName(const std::string &Profile);
// The profile's short name for the list's "Profile" column: "MP4 - H.264 Video".
std::string ProfileCaption(const std::string &Profile);
