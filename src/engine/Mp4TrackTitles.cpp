#include "Mp4TrackTitles.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "Mp4Boxes.h"

namespace mp4_track_titles {

namespace {

using namespace mp4_boxes;

// A box to put into the movie box: its bytes, where they go, and the boxes that hold
// that place (their sizes grow by the box's).
struct TInsertion {
    uint64_t At = 0;
    std::vector<unsigned char> Bytes;
    std::vector<TBox> Holders;
};

// The language field of a QuickTime text: a packed ISO 639 code ("und") tells readers the
// text is UTF-8; a number below 0x400 would mean a Mac script instead.
constexpr uint16_t UndeterminedLanguage = ((('u' - 0x60) << 10) | (('n' - 0x60) << 5) | ('d' - 0x60));

std::vector<unsigned char> TitleBox(const unsigned char *Title, uint64_t Length)
{
    std::vector<unsigned char> box(12 + Length);
    PutBigEndian(box.data(), 4, box.size());
    const unsigned char type[4] = {0xa9, 'n', 'a', 'm'};
    std::copy(type, type + 4, box.data() + 4);
    PutBigEndian(box.data() + 8, 2, Length);
    PutBigEndian(box.data() + 10, 2, UndeterminedLanguage);
    std::copy(Title, Title + Length, box.data() + 12);
    return box;
}

std::vector<TInsertion> TitleInsertions(const std::vector<unsigned char> &Movie)
{
    std::vector<TInsertion> insertions;
    const TBox moov = OuterBox(Movie);
    for (const TBox &trak : ChildBoxes(Movie, moov, "trak"))
        for (const TBox &udta : ChildBoxes(Movie, trak, "udta")) {
            const std::vector<TBox> names = ChildBoxes(Movie, udta, "name");
            if (names.empty() || !ChildBoxes(Movie, udta, "\xa9nam").empty())
                continue;
            const TBox &name = names.front();
            const uint64_t length = name.Size - name.HeaderSize;
            if (length == 0 || length > 0xffff)
                continue;
            insertions.push_back({udta.End(), TitleBox(Movie.data() + name.BodyStart(), length), {moov, trak, udta}});
        }
    return insertions;
}

// Adds Shift to every chunk offset at or past From (the media after the movie box).
// False when a 32-bit offset would overflow: nothing is changed then.
bool ShiftChunkOffsets(std::vector<unsigned char> &Movie, uint64_t From, uint64_t Shift)
{
    std::vector<std::pair<TBox, int>> tables;   // a table and its entries' width in bytes
    const TBox moov = OuterBox(Movie);
    for (const TBox &trak : ChildBoxes(Movie, moov, "trak"))
        for (const TBox &mdia : ChildBoxes(Movie, trak, "mdia"))
            for (const TBox &minf : ChildBoxes(Movie, mdia, "minf"))
                for (const TBox &stbl : ChildBoxes(Movie, minf, "stbl")) {
                    for (const TBox &stco : ChildBoxes(Movie, stbl, "stco"))
                        tables.push_back({stco, 4});
                    for (const TBox &co64 : ChildBoxes(Movie, stbl, "co64"))
                        tables.push_back({co64, 8});
                }
    for (int pass = 0; pass < 2; ++pass)   // check everything, then change
        for (const auto &[table, width] : tables) {
            const uint64_t first = table.BodyStart() + 8;   // version, flags, count
            if (first > table.End())
                return false;
            const uint64_t count = std::min(BigEndian(Movie.data() + first - 4, 4), (table.End() - first) / width);
            for (uint64_t i = 0; i < count; ++i) {
                unsigned char *entry = Movie.data() + first + i * width;
                const uint64_t offset = BigEndian(entry, width);
                if (offset < From)
                    continue;
                if (pass == 0 && width == 4 && offset + Shift > std::numeric_limits<uint32_t>::max())
                    return false;
                if (pass == 1)
                    PutBigEndian(entry, width, offset + Shift);
            }
        }
    return true;
}

void GrowHolder(std::vector<unsigned char> &Movie, const TBox &Holder, uint64_t Growth)
{
    const uint64_t size = BigEndian(Movie.data() + Holder.Start, 4);
    if (size == 1)
        PutBigEndian(Movie.data() + Holder.Start + 8, 8, Holder.Size + Growth);
    else if (size != 0)   // 0: up to its parent's end, which grows with it
        PutBigEndian(Movie.data() + Holder.Start, 4, Holder.Size + Growth);
}

} // namespace

std::string AddPlayerTitles(TMovieBox &Movie, uint64_t &Grown)
{
    Grown = 0;
    std::vector<TInsertion> insertions = TitleInsertions(Movie.Bytes);
    uint64_t growth = 0;
    for (const TInsertion &insertion : insertions)
        growth += insertion.Bytes.size();
    if (growth == 0)
        return std::string();
    if (!ShiftChunkOffsets(Movie.Bytes, Movie.Offset + Movie.Bytes.size(), growth))
        return "a chunk offset would pass 4 GiB";
    // Grow the holders first (their recorded places are those of the unchanged bytes), then
    // insert from the last place back so that earlier places stay where they were.
    std::map<uint64_t, std::pair<TBox, uint64_t>> holders;   // by place: the box and its growth
    for (const TInsertion &insertion : insertions)
        for (const TBox &holder : insertion.Holders) {
            auto &[box, grown] = holders.try_emplace(holder.Start, holder, 0).first->second;
            grown += insertion.Bytes.size();
        }
    for (const auto &[start, holder] : holders)
        GrowHolder(Movie.Bytes, holder.first, holder.second);
    std::sort(insertions.begin(), insertions.end(),
              [](const TInsertion &a, const TInsertion &b) { return a.At > b.At; });
    for (const TInsertion &insertion : insertions)
        Movie.Bytes.insert(Movie.Bytes.begin() + static_cast<std::ptrdiff_t>(insertion.At), insertion.Bytes.begin(),
                           insertion.Bytes.end());
    Grown = growth;
    return std::string();
}

} // namespace mp4_track_titles
