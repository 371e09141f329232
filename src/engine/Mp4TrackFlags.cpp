/*
 * Clears the enabled flag in the track headers of named tracks within a movie box buffer.
 * DisableTracks skips the movie box's own header and passes its body to ClearFlags. ClearFlags
 * looks at each top-level 'trak' and the first 'tkhd' inside it, reads that header's track id and
 * clears the bit in place.
 */
#include "Mp4TrackFlags.h"

#include <algorithm>

#include "Mp4Boxes.h"

namespace mp4_track_flags {

namespace {

using namespace mp4_boxes;

// The lowest bit of the three flag bytes after the version byte, so it lives in body[3].
constexpr uint32_t TrackEnabled = 0x000001;

// Clears the flag in every 'trak' of the movie box Movie (its bytes); true when a flag changed.
bool ClearFlags(std::vector<unsigned char> &Movie, uint64_t First, const std::vector<uint32_t> &TrackIds)
{
    bool changed = false;
    TBox trak;
    for (uint64_t offset = First; ReadBox(Movie.data(), offset, Movie.size(), trak); offset += trak.Size) {
        if (std::string(trak.Type) != "trak")
            continue;
        TBox header;
        const uint64_t end = trak.Start + trak.Size;
        for (uint64_t inner = trak.Start + trak.HeaderSize; ReadBox(Movie.data(), inner, end, header);
             inner += header.Size) {
            if (std::string(header.Type) != "tkhd")
                continue;
            unsigned char *body = Movie.data() + header.Start + header.HeaderSize;
            const uint64_t length = header.Size - header.HeaderSize;
            // version and flags, then creation and modification times (32 or 64 bits each)
            const uint64_t idOffset = length >= 1 && body[0] == 1 ? 20 : 12;
            if (length < idOffset + 4)
                break;
            const uint32_t id = static_cast<uint32_t>(BigEndian(body + idOffset, 4));
            if (std::find(TrackIds.begin(), TrackIds.end(), id) != TrackIds.end() && (body[3] & TrackEnabled)) {
                body[3] = static_cast<unsigned char>(body[3] & ~TrackEnabled);
                changed = true;
            }
            // Only the first 'tkhd' of a track is looked at, whether or not its id matched.
            break;
        }
    }
    return changed;
}

} // namespace

bool DisableTracks(std::vector<unsigned char> &Movie, const std::vector<uint32_t> &TrackIds)
{
    // An empty id list returns false without walking the box.
    return !TrackIds.empty() && ClearFlags(Movie, OuterBox(Movie).HeaderSize, TrackIds);
}

} // namespace mp4_track_flags
