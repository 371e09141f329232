// The command line's choice options: each names one choice list of the window
// (--size is the frame-size list, --audio-codec the audio-codec list, ...) and selects
// an item of it by its exact text, blanks included. Applying them is what a user of the
// window would do: pick the profile, set the two quality levels (which pick the bit
// rates), then pick single items.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "CliArguments.h"
#include "ProfileChoices.h"

struct TChoiceOption {
    std::string_view Name;                 // "--size"
    TChoiceList TProfileChoices::*List;
    std::string_view Items;                // what the list holds, for messages: "frame sizes"
    bool QualityLevel;                     // applied before the quality preset
    TProfileControl Control;               // what the choice changes, for ChoiceNotApplied
};

const std::vector<TChoiceOption> &ChoiceOptions();
const TChoiceOption *FindChoiceOption(std::string_view Name);

// The lists as a fresh window shows them with Profile restored (empty: the profile of
// a first run, FirstRunProfileId; otherwise any spelling ProfileNames.h accepts): the
// profile's preselections, then the quality levels' bit rates. Then the named choices:
// quality levels first (and the preset again), then the other items.
// Throws TCliUsageError, in one line, for a profile that is not offered (naming the
// nearest ones) and for a choice the profile cannot carry out (ChoiceNotApplied: a
// picture choice on an audio profile, any choice on a copy profile, and a volume other
// than the track bar's middle where the sound is copied), and for an item the profile's
// list does not hold, with the valid items in the message.
TProfileChoices ApplyChoices(const std::string &Profile, const std::vector<TNamedChoice> &Choices,
                             int VolumePosition = -1);

// The profile display names of the drop-down, in its order, without the separators.
std::vector<std::string_view> OfferedProfiles();

// Every choice list of the selected profile with its items, the selected item marked.
std::string DescribeChoices(const TProfileChoices &Choices);
