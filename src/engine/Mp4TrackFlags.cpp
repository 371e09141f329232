#include "Mp4TrackFlags.h"

#include <algorithm>
#include <fstream>

namespace mp4_track_flags {

namespace {

// Box headers: a 32-bit size (1: a 64-bit size follows; 0: to the end of the file) and a
// four-letter type.
struct TBox {
    uint64_t Start = 0, Size = 0;
    uint32_t HeaderSize = 8;
    char Type[5] = {};
};

// The movie box holds a few kilobytes per minute of media; a larger one is not ours.
constexpr uint64_t LargestMovieBox = 256ull << 20;
constexpr uint32_t TrackEnabled = 0x000001;

uint64_t BigEndian(const unsigned char *Bytes, int Count)
{
    uint64_t value = 0;
    for (int i = 0; i < Count; ++i)
        value = value << 8 | Bytes[i];
    return value;
}

bool ReadBox(const unsigned char *Bytes, uint64_t Offset, uint64_t End, TBox &Box)
{
    if (End - Offset < 8)
        return false;
    Box.Start = Offset;
    Box.Size = BigEndian(Bytes + Offset, 4);
    std::copy(Bytes + Offset + 4, Bytes + Offset + 8, Box.Type);
    Box.HeaderSize = 8;
    if (Box.Size == 1) {
        if (End - Offset < 16)
            return false;
        Box.Size = BigEndian(Bytes + Offset + 8, 8);
        Box.HeaderSize = 16;
    } else if (Box.Size == 0) {
        Box.Size = End - Offset;
    }
    return Box.Size >= Box.HeaderSize && Box.Size <= End - Offset;
}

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
            break;
        }
    }
    return changed;
}

} // namespace

std::string DisableTracks(const std::string &Path, const std::vector<uint32_t> &TrackIds)
{
    if (TrackIds.empty())
        return std::string();
    std::fstream file(Path, std::ios::in | std::ios::out | std::ios::binary);
    if (!file)
        return "cannot open " + Path;
    file.seekg(0, std::ios::end);
    const uint64_t fileSize = static_cast<uint64_t>(file.tellg());
    uint64_t offset = 0;
    while (offset + 8 <= fileSize) {
        unsigned char head[16] = {};
        file.seekg(static_cast<std::streamoff>(offset));
        const uint64_t wanted = std::min<uint64_t>(16, fileSize - offset);
        if (!file.read(reinterpret_cast<char *>(head), static_cast<std::streamsize>(wanted)))
            return "cannot read " + Path;
        if (wanted < 8)
            break;
        uint64_t size = BigEndian(head, 4);
        uint32_t headerSize = 8;
        if (size == 1) {
            if (wanted < 16)
                return "damaged box at " + std::to_string(offset) + " in " + Path;
            size = BigEndian(head + 8, 8);
            headerSize = 16;
        } else if (size == 0) {
            size = fileSize - offset;
        }
        if (size < headerSize || size > fileSize - offset)
            return "damaged box at " + std::to_string(offset) + " in " + Path;
        if (std::string(reinterpret_cast<const char *>(head + 4), 4) == "moov") {
            if (size > LargestMovieBox)
                return "movie box too large in " + Path;
            std::vector<unsigned char> movie(size);
            file.seekg(static_cast<std::streamoff>(offset));
            if (!file.read(reinterpret_cast<char *>(movie.data()), static_cast<std::streamsize>(size)))
                return "cannot read " + Path;
            if (!ClearFlags(movie, headerSize, TrackIds))
                return std::string();
            file.seekp(static_cast<std::streamoff>(offset));
            if (!file.write(reinterpret_cast<const char *>(movie.data()), static_cast<std::streamsize>(size)) ||
                !file.flush())
                return "cannot write " + Path;
            return std::string();
        }
        offset += size;
    }
    return "no movie box in " + Path;
}

} // namespace mp4_track_flags
