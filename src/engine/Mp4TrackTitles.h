// Track titles in MP4/QuickTime files where players look for them. The MP4 muxer writes a
// track's title as the handler's name and as the track's 'name' user-data box; GStreamer
// and QuickTime-style readers take a track's title from a '©nam' box in the track's user
// data instead. This adds that box to every titled track of a finished file.
#pragma once

#include <string>

namespace mp4_track_titles {

// Adds a '©nam' box beside the 'name' box of every track that has one and no '©nam' yet.
// The movie box grows: what follows it in the file moves and the chunk offsets follow.
// An empty text on success (also when no track has a title), else what failed; the file
// is left as it was when the failure is found before anything is written.
std::string AddPlayerTitles(const std::string &Path);

} // namespace mp4_track_titles
