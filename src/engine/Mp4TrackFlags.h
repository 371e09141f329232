// The "enabled" flag of MP4/QuickTime tracks. Players select the enabled tracks; the MP4
// muxer enables every track marked default and, where a kind has none marked, its first
// track anyway, so a subtitle track the source had switched off would come out switched
// on. This clears the flag of named tracks in the finished file: the box is rewritten in
// place, nothing moves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mp4_track_flags {

// Clears the enabled flag in the track header ('tkhd') of every track of the file at Path
// whose id is in TrackIds. An empty text on success, else what failed; the file is then
// as it was or has only some of the flags cleared.
std::string DisableTracks(const std::string &Path, const std::vector<uint32_t> &TrackIds);

} // namespace mp4_track_flags
