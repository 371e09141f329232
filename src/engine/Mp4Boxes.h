// Reading the boxes of an MP4/QuickTime file, for the small repairs made to a finished
// file's movie box (track flags, track titles).
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace mp4_boxes {

// A box header: a 32-bit size (1: a 64-bit size follows; 0: to the end of its parent) and
// a four-letter type.
struct TBox {
    uint64_t Start = 0, Size = 0;
    uint32_t HeaderSize = 8;
    char Type[5] = {};

    bool Is(const char *Kind) const { return std::string(Type) == Kind; }
    uint64_t End() const { return Start + Size; }
    uint64_t BodyStart() const { return Start + HeaderSize; }
};

uint64_t BigEndian(const unsigned char *Bytes, int Count);
void PutBigEndian(unsigned char *Bytes, int Count, uint64_t Value);

// The box at Offset of Bytes, which must end by End; false when it does not fit.
bool ReadBox(const unsigned char *Bytes, uint64_t Offset, uint64_t End, TBox &Box);

// The children of Parent (a box of Bytes) of the given type.
std::vector<TBox> ChildBoxes(const std::vector<unsigned char> &Bytes, const TBox &Parent, const char *Kind);

// The box that Bytes hold from their first byte.
TBox OuterBox(const std::vector<unsigned char> &Bytes);

// The movie box ('moov') of a file: where it is and its bytes.
struct TMovieBox {
    uint64_t Offset = 0;
    uint64_t FileSize = 0;
    std::vector<unsigned char> Bytes;   // the whole box, its header included

    TBox Box() const { return OuterBox(Bytes); }
};

// Opens the file at Path for reading and writing, finds and reads its movie box. An empty
// text on success, else what failed (the file, a damaged box, no movie box, one too large
// to be ours).
std::string OpenMovieBox(const std::string &Path, std::fstream &File, TMovieBox &Movie);
// Writes Movie's bytes back at its place in the file. Grown: the bytes the box gained
// since it was read; what follows it in the file moves on by as much first.
std::string WriteMovieBox(std::fstream &File, const std::string &Path, const TMovieBox &Movie, uint64_t Grown = 0);

} // namespace mp4_boxes
