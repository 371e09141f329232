// The choice lists a user sets for a conversion, as one table: each list by the key that
// names it in a preset file and, with "--" before it, on the command line ("size" is the
// frame-size list, "--size" its flag), what its items are called in messages, and what
// a profile must be able to do for the choice to mean something (ChoiceNotApplied).
//
// The quality levels come first: applying choices is what a user of the window does,
// picking the profile, then the two levels (which pick the bit rates), then single items.
#pragma once

#include <span>
#include <string_view>

#include "ProfileChoices.h"

struct TChoiceField {
    std::string_view Key;                  // "size"
    TChoiceList TProfileChoices::*List;
    std::string_view Items;                // for messages: "frame sizes" (context "ChoiceFields")
    bool QualityLevel;                     // applied before the quality preset
    TProfileControl Control;               // what the choice changes, for ChoiceNotApplied
    bool FollowsQuality;                   // a bit-rate list the quality levels pick from
    bool OnCommandLine;                    // quillon-cli has "--" + Key for it
};

std::span<const TChoiceField> ChoiceFields();
const TChoiceField *FindChoiceField(std::string_view Key);
