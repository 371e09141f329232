// Track titles in MP4/QuickTime files where players look for them. The MP4 muxer writes a
// track's title as the handler's name and as the track's 'name' user-data box; GStreamer
// and QuickTime-style readers take a track's title from a '©nam' box in the track's user
// data instead. This adds that box to every titled track of a finished file.
#pragma once

#include <cstdint>
#include <string>

#include "Mp4Boxes.h"

namespace mp4_track_titles {

// Adds a '©nam' box beside the 'name' box of every track of the movie box (its bytes, as
// read from the file) that has one and no '©nam' yet. The box grows, and the chunk
// offsets past it move on as the media after it will when it is written back
// (mp4_boxes::WriteMovieBox); Grown is the bytes added (0 when no track has a title). An
// empty text, else why nothing was added (a 32-bit chunk offset would pass 4 GiB).
std::string AddPlayerTitles(mp4_boxes::TMovieBox &Movie, uint64_t &Grown);

} // namespace mp4_track_titles
