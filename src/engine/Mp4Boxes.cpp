/*
 * Parses MP4 box headers from byte buffers, and reads and writes a file's movie box in place.
 * OpenMovieBox walks the file's top-level boxes by their sizes until it finds 'moov', then loads
 * it whole along with its offset and the file size. Callers edit Movie.Bytes and pass the same
 * open stream to WriteMovieBox. When the edited box has grown, WriteMovieBox first moves
 * everything after the old box's end towards the end of the file, then writes the box at its old
 * offset.
 */
#include "Mp4Boxes.h"

#include <algorithm>

namespace mp4_boxes {

namespace {

// The movie box holds a few kilobytes per minute of media; a larger one is not ours.
constexpr uint64_t LargestMovieBox = 256ull << 20;

} // namespace

uint64_t BigEndian(const unsigned char *Bytes, int Count)
{
    uint64_t value = 0;
    // Most significant byte first: 00 00 01 00 gives 256.
    for (int i = 0; i < Count; ++i)
        value = value << 8 | Bytes[i];
    return value;
}

void PutBigEndian(unsigned char *Bytes, int Count, uint64_t Value)
{
    // Fills from the last byte back, one byte per shift; bits beyond Count bytes are dropped.
    for (int i = Count - 1; i >= 0; --i, Value >>= 8)
        Bytes[i] = static_cast<unsigned char>(Value & 0xff);
}

// A header read from Readable bytes of a box that may take Room bytes.
static bool ReadHeader(const unsigned char *Header, uint64_t Readable, uint64_t Room, TBox &Box)
{
    // Readable limits how much of the header may be looked at, and Room limits how large the box
    // may claim to be.
    if (Readable < 8 || Room < 8)
        return false;
    Box.Size = BigEndian(Header, 4);
    std::copy(Header + 4, Header + 8, Box.Type);
    Box.HeaderSize = 8;
    // A size of 1 needs 16 readable bytes for its 64-bit size; a size of 0 takes the whole Room.
    if (Box.Size == 1) {
        if (Readable < 16)
            return false;
        Box.Size = BigEndian(Header + 8, 8);
        Box.HeaderSize = 16;
    } else if (Box.Size == 0) {
        Box.Size = Room;
    }
    // Size is at least HeaderSize, and so at least 8, which keeps walks that add it moving
    // forward.
    return Box.Size >= Box.HeaderSize && Box.Size <= Room;
}

bool ReadBox(const unsigned char *Bytes, uint64_t Offset, uint64_t End, TBox &Box)
{
    // Offset equal to End passes here and then fails in ReadHeader for lack of 8 bytes.
    if (Offset > End)
        return false;
    Box.Start = Offset;
    return ReadHeader(Bytes + Offset, End - Offset, End - Offset, Box);
}

std::vector<TBox> ChildBoxes(const std::vector<unsigned char> &Bytes, const TBox &Parent, const char *Kind)
{
    std::vector<TBox> found;
    TBox child;
    // The walk stops at the first child that does not fit inside Parent.
    for (uint64_t offset = Parent.BodyStart(); ReadBox(Bytes.data(), offset, Parent.End(), child);
         offset += child.Size)
        if (child.Is(Kind))
            found.push_back(child);
    return found;
}

TBox OuterBox(const std::vector<unsigned char> &Bytes)
{
    TBox box;
    if (!ReadBox(Bytes.data(), 0, Bytes.size(), box))
        box = TBox{};
    return box;
}

std::string OpenMovieBox(const std::string &Path, std::fstream &File, TMovieBox &Movie)
{
    File.open(Path, std::ios::in | std::ios::out | std::ios::binary);
    if (!File)
        return "cannot open " + Path;
    File.seekg(0, std::ios::end);
    const uint64_t fileSize = static_cast<uint64_t>(File.tellg());
    uint64_t offset = 0;
    while (offset + 8 <= fileSize) {
        unsigned char head[16] = {};
        const uint64_t wanted = std::min<uint64_t>(16, fileSize - offset);
        File.seekg(static_cast<std::streamoff>(offset));
        if (!File.read(reinterpret_cast<char *>(head), static_cast<std::streamsize>(wanted)))
            return "cannot read " + Path;
        TBox box;
        box.Start = offset;
        // Only up to 16 header bytes are read, while the box may take the rest of the file.
        if (!ReadHeader(head, wanted, fileSize - offset, box))
            return "damaged box at " + std::to_string(offset) + " in " + Path;
        if (box.Is("moov")) {
            if (box.Size > LargestMovieBox)
                return "movie box too large in " + Path;
            Movie.Offset = offset;
            Movie.FileSize = fileSize;
            Movie.Bytes.resize(box.Size);
            File.seekg(static_cast<std::streamoff>(offset));
            if (!File.read(reinterpret_cast<char *>(Movie.Bytes.data()), static_cast<std::streamsize>(box.Size)))
                return "cannot read " + Path;
            return std::string();
        }
        offset += box.Size;
    }
    return "no movie box in " + Path;
}

// Moves the file's bytes from From on by Shift towards its end, from the last block back,
// so that a failure to grow the file comes before anything is overwritten.
static bool MoveTail(std::fstream &File, uint64_t From, uint64_t FileSize, uint64_t Shift)
{
    std::vector<char> block(1 << 20);
    // Going from the last block back means each block is read before a shifted write can reach it;
    // the first write lands past the old end and grows the file.
    for (uint64_t end = FileSize; end > From;) {
        const uint64_t length = std::min<uint64_t>(block.size(), end - From);
        const uint64_t start = end - length;
        File.seekg(static_cast<std::streamoff>(start));
        if (!File.read(block.data(), static_cast<std::streamsize>(length)))
            return false;
        File.seekp(static_cast<std::streamoff>(start + Shift));
        if (!File.write(block.data(), static_cast<std::streamsize>(length)))
            return false;
        end = start;
    }
    return true;
}

std::string WriteMovieBox(std::fstream &File, const std::string &Path, const TMovieBox &Movie, uint64_t Grown)
{
    // The box's old end is its current end minus Grown. The bytes from there move first, then the
    // box is written over its old place and the gap.
    if (Grown > 0 && !MoveTail(File, Movie.Offset + Movie.Bytes.size() - Grown, Movie.FileSize, Grown))
        return "cannot move the media of " + Path;
    File.seekp(static_cast<std::streamoff>(Movie.Offset));
    if (!File.write(reinterpret_cast<const char *>(Movie.Bytes.data()), static_cast<std::streamsize>(Movie.Bytes.size())) ||
        !File.flush())
        return "cannot write " + Path;
    return std::string();
}

} // namespace mp4_boxes
