// The "enabled" flag of MP4/QuickTime tracks. Players select the enabled tracks; the MP4
// muxer enables every track marked default and, where a kind has none marked, its first
// track anyway, so a subtitle track the source had switched off would come out switched
// on. This clears the flag of named tracks in the finished file's movie box.
#pragma once

#include <cstdint>
#include <vector>

namespace mp4_track_flags {

// Clears the enabled flag in the track header ('tkhd') of every track of the movie box
// Movie (its bytes) whose id is in TrackIds; true when a flag changed.
bool DisableTracks(std::vector<unsigned char> &Movie, const std::vector<uint32_t> &TrackIds);

} // namespace mp4_track_flags
