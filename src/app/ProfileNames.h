// How a person may name an offered profile when typing it (the command line's
// --profile): by its id ("webm-vp9"), by its exact display name, by the name in any case,
// or by the name without its " (*.ext)" ending ("mp4 - h.264 video"). A name that
// matches none of these gets the nearest profiles, so that the user is told what was
// probably meant instead of being shown every profile.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "ProfileTable.h"

// The offered profile Spelling names, or nullptr. The exact display name wins over
// everything else (it is what stored settings and scripts of the past hold), then the
// exact id, then the case-blind forms; no two offered profiles share any of them.
const TheAVCodec *FindProfileBySpelling(std::string_view Spelling);

// The Count offered profiles nearest to Spelling, nearest first: by edit distance
// (letter case ignored) to the closest part of the profile's id or name, so that
// "webm" or "xvid" find the profile they are part of; among equally near ones, the one
// whose beginning, then whose whole id or name is nearer, then the drop-down's order.
std::vector<const TheAVCodec *> NearestProfiles(std::string_view Spelling, std::size_t Count = 3);

// The display name without its " (*.ext)" ending: "MP4 - H.264 Video".
std::string_view NameWithoutExtension(std::string_view DisplayName);
