/*
 * Reads and rewrites the languages of chapter titles in a Matroska file by parsing its EBML bytes
 * directly. FindChapters walks the file's top-level elements by their sizes, enters the segment
 * and loads the whole Chapters element into memory together with its file offset. Every later step
 * works on that buffer. Atoms lists the chapter atoms across editions in file order, nested ones
 * included, and TitleLanguages picks the language elements of one atom's titles. SetLanguages
 * overwrites three-byte language data in the buffer, renews the chapters' CRC element and writes
 * the same number of bytes back at the same offset, so nothing else in the file moves.
 */
#include "MatroskaChapterLanguages.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>

namespace matroska_chapters {

namespace {

// Element ids keep their length markers, matching what ReadHeader stores in Id.
constexpr uint32_t SegmentId = 0x18538067, ChaptersId = 0x1043A770;
constexpr uint32_t EditionId = 0x45B9, AtomId = 0xB6, AtomUidId = 0x73C4, DisplayId = 0x80, LanguageId = 0x437C;
constexpr uint32_t CrcId = 0xBF;
// The chapters of a file take a few kilobytes; a larger element is not read.
constexpr uint64_t LargestChapters = 16ull << 20;
// ReadNumber returns this for a size whose data bits are all ones, the EBML mark of an unknown
// size.
constexpr uint64_t UnknownSize = ~0ull;

// Offsets count within whatever buffer the header was read from: the 12-byte head in FindChapters,
// the chapters buffer elsewhere.
struct TElement {
    uint32_t Id = 0;
    uint64_t Start = 0;        // of the header
    uint64_t DataStart = 0;
    uint64_t Size = 0;         // of the data; UnknownSize: runs to its parent's end
};

// An EBML variable-length number of at most MaxLength bytes at Bytes; Length 0 when it is
// malformed. KeepMarker: an element id keeps its length marker.
uint64_t ReadNumber(const unsigned char *Bytes, uint64_t Available, int MaxLength, bool KeepMarker, int &Length)
{
    Length = 0;
    // A first byte of zero would need a length marker beyond eight bits, so it is taken as
    // malformed; this also lets the loop below end.
    if (Available == 0 || Bytes[0] == 0)
        return 0;
    int length = 1;
    // The length is the count of leading zero bits plus one: a first byte 0x42 has one leading
    // zero, so its length is 2.
    while (!(Bytes[0] & (0x80 >> (length - 1))))
        ++length;
    if (length > MaxLength || static_cast<uint64_t>(length) > Available)
        return 0;
    // A size drops its marker, so 0x82 of length 1 gives 0x82 & 0x7F = 2; an id keeps it, so 0xB6
    // stays 0xB6.
    uint64_t value = KeepMarker ? Bytes[0] : Bytes[0] & (0xFF >> length);
    // The first byte's data bits must equal their all-ones mask, and every later byte must be
    // 0xFF. A lone 0xFF gives 0x7F == 0x7F, which is an unknown size.
    bool allOnes = value == static_cast<uint64_t>(0xFF >> length);
    for (int i = 1; i < length; ++i) {
        value = value << 8 | Bytes[i];
        allOnes = allOnes && Bytes[i] == 0xFF;
    }
    Length = length;
    return !KeepMarker && allOnes ? UnknownSize : value;
}

// Reads an id of up to 4 bytes and a size of up to 8, both within Bytes[Offset, End). An unknown
// size is passed on for the caller to judge.
bool ReadHeader(const unsigned char *Bytes, uint64_t Offset, uint64_t End, TElement &Element)
{
    int idLength = 0, sizeLength = 0;
    if (Offset >= End)
        return false;
    Element.Id = static_cast<uint32_t>(ReadNumber(Bytes + Offset, End - Offset, 4, true, idLength));
    if (!idLength)
        return false;
    Element.Size = ReadNumber(Bytes + Offset + idLength, End - Offset - idLength, 8, false, sizeLength);
    if (!sizeLength)
        return false;
    Element.Start = Offset;
    Element.DataStart = Offset + idLength + sizeLength;
    return true;
}

// The header and the data of an element both lie before End.
bool ReadWhole(const unsigned char *Bytes, uint64_t Offset, uint64_t End, TElement &Element)
{
    // The size is checked against the room left by subtraction, so a huge declared size cannot
    // wrap an addition and pass.
    return ReadHeader(Bytes, Offset, End, Element) && Element.Size != UnknownSize && Element.DataStart <= End &&
           Element.Size <= End - Element.DataStart;
}

// Calls Visit for every child of the element whose data lies in Bytes[Begin, End).
void EachChild(const std::vector<unsigned char> &Bytes, uint64_t Begin, uint64_t End,
               const std::function<void(const TElement &)> &Visit)
{
    TElement child;
    // Each child is read where the previous one ends. The walk stops at the first child that is
    // unreadable, of unknown size or overrunning End, and later children are not visited.
    for (uint64_t offset = Begin; ReadWhole(Bytes.data(), offset, End, child); offset = child.DataStart + child.Size)
        Visit(child);
}

// Where the Chapters element of the file lies, and its bytes (header included).
bool FindChapters(std::fstream &File, uint64_t &Offset, std::vector<unsigned char> &Bytes)
{
    File.seekg(0, std::ios::end);
    const uint64_t fileSize = static_cast<uint64_t>(File.tellg());
    // Fills Into with Count zero bytes read from At; false when fewer could be read.
    auto readAt = [&](uint64_t At, size_t Count, std::vector<unsigned char> &Into) {
        Into.assign(Count, 0);
        File.seekg(static_cast<std::streamoff>(At));
        return static_cast<bool>(File.read(reinterpret_cast<char *>(Into.data()), static_cast<std::streamsize>(Count)));
    };
    std::vector<unsigned char> head;
    TElement element;
    // The EBML header, then the segment, whose children are looked through by their sizes.
    uint64_t offset = 0, end = fileSize;
    bool inSegment = false;
    while (offset < end) {
        // Twelve bytes hold the longest header, a four-byte id and an eight-byte size. Near the
        // end of the file fewer are read.
        if (!readAt(offset, static_cast<size_t>(std::min<uint64_t>(12, end - offset)), head) ||
            !ReadHeader(head.data(), 0, head.size(), element))
            return false;
        // element.DataStart counts from the head buffer, so offset is added to turn it into a file
        // position.
        const uint64_t dataStart = offset + element.DataStart;
        // The first segment is entered rather than skipped. A known size narrows the walk to its
        // end; an unknown size lets it run to the file's end.
        if (!inSegment && element.Id == SegmentId) {
            inSegment = true;
            if (element.Size != UnknownSize)
                end = std::min(end, dataStart + element.Size);
            offset = dataStart;
            continue;
        }
        // Skipping any other element needs a known size that fits, so without one the search ends
        // with no chapters.
        if (element.Size == UnknownSize || element.Size > end - dataStart)
            return false;
        // Chapters count only inside the segment. The whole element, header included, is read, and
        // Offset is where its header starts.
        if (inSegment && element.Id == ChaptersId) {
            if (element.Size > LargestChapters || !readAt(offset, static_cast<size_t>(element.DataStart + element.Size), Bytes))
                return false;
            Offset = offset;
            return true;
        }
        offset = dataStart + element.Size;
    }
    return false;
}

// The chapter atoms of the Chapters element in Bytes (with its header), in file order.
std::vector<TElement> Atoms(const std::vector<unsigned char> &Bytes)
{
    std::vector<TElement> atoms;
    TElement chapters;
    if (!ReadWhole(Bytes.data(), 0, Bytes.size(), chapters))
        return atoms;
    // A std::function rather than an auto lambda, because it calls itself for nested atoms. Each
    // atom is pushed before its children, which keeps file order.
    std::function<void(const TElement &)> visitAtom = [&](const TElement &Atom) {
        if (Atom.Id != AtomId)
            return;
        atoms.push_back(Atom);
        EachChild(Bytes, Atom.DataStart, Atom.DataStart + Atom.Size, visitAtom);   // nested chapters
    };
    EachChild(Bytes, chapters.DataStart, chapters.DataStart + chapters.Size, [&](const TElement &Edition) {
        if (Edition.Id == EditionId)
            EachChild(Bytes, Edition.DataStart, Edition.DataStart + Edition.Size, visitAtom);
    });
    return atoms;
}

// The language elements of the titles of Atom (not of its nested chapters).
std::vector<TElement> TitleLanguages(const std::vector<unsigned char> &Bytes, const TElement &Atom)
{
    std::vector<TElement> found;
    // Only display elements directly in Atom are searched, so the titles of nested atoms are not
    // included.
    EachChild(Bytes, Atom.DataStart, Atom.DataStart + Atom.Size, [&](const TElement &Display) {
        if (Display.Id == DisplayId)
            EachChild(Bytes, Display.DataStart, Display.DataStart + Display.Size, [&](const TElement &Child) {
                if (Child.Id == LanguageId)
                    found.push_back(Child);
            });
    });
    return found;
}

// Accepts exactly three lowercase ASCII letters: "eng" passes, while "ENG" and "en" do not.
bool IsThreeLetterCode(const std::string &Code)
{
    if (Code.size() != 3)
        return false;
    for (char letter : Code)
        if (letter < 'a' || letter > 'z')
            return false;
    return true;
}

uint32_t Crc32(const unsigned char *Bytes, size_t Count)
{
    // The table is built once, on first use. The loop below runs one byte at a time, starting from
    // all bits set and inverting the result at the end.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> made{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t value = i;
            for (int bit = 0; bit < 8; ++bit)
                value = value & 1 ? 0xEDB88320u ^ (value >> 1) : value >> 1;
            made[i] = value;
        }
        return made;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < Count; ++i)
        crc = table[(crc ^ Bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// A CRC-32 element first in the chapters covers the rest of their data: made anew.
void RenewChecksum(std::vector<unsigned char> &Bytes)
{
    TElement chapters, first;
    // Only a four-byte CRC element that is the first child of Chapters is renewed; without one,
    // nothing changes.
    if (!ReadWhole(Bytes.data(), 0, Bytes.size(), chapters) ||
        !ReadWhole(Bytes.data(), chapters.DataStart, chapters.DataStart + chapters.Size, first) ||
        first.Id != CrcId || first.Size != 4)
        return;
    // The checksum covers everything in the chapters' data after the CRC element's own four bytes.
    const uint64_t covered = first.DataStart + 4;
    const uint32_t crc = Crc32(Bytes.data() + covered, static_cast<size_t>(chapters.DataStart + chapters.Size - covered));
    for (int i = 0; i < 4; ++i)
        Bytes[first.DataStart + i] = static_cast<unsigned char>(crc >> (8 * i));   // little-endian
}

} // namespace

std::map<uint64_t, std::string> LanguagesByUid(const std::string &Path)
{
    std::map<uint64_t, std::string> languages;
    std::fstream file(Path, std::ios::in | std::ios::binary);
    uint64_t offset = 0;
    std::vector<unsigned char> bytes;
    if (!file || !FindChapters(file, offset, bytes))
        return languages;
    for (const TElement &atom : Atoms(bytes)) {
        uint64_t uid = 0;
        bool hasUid = false;
        // The UID is the big-endian value of one to eight bytes; if an atom held several UID
        // elements, the last one is kept.
        EachChild(bytes, atom.DataStart, atom.DataStart + atom.Size, [&](const TElement &Child) {
            if (Child.Id != AtomUidId || Child.Size == 0 || Child.Size > 8)
                return;
            uid = 0;
            for (uint64_t i = 0; i < Child.Size; ++i)
                uid = uid << 8 | bytes[Child.DataStart + i];
            hasUid = true;
        });
        const std::vector<TElement> found = TitleLanguages(bytes, atom);
        if (!hasUid || found.empty())
            continue;
        // Only the first language found among the atom's titles is taken.
        std::string language(bytes.begin() + static_cast<std::ptrdiff_t>(found[0].DataStart),
                             bytes.begin() + static_cast<std::ptrdiff_t>(found[0].DataStart + found[0].Size));
        // If the data is all zeros, find_last_not_of gives npos and npos + 1 wraps to 0, so the
        // whole string is erased and the chapter is left out.
        language.erase(language.find_last_not_of('\0') + 1);   // strings may be padded with zeros
        if (!language.empty())
            languages.emplace(uid, language);
    }
    return languages;
}

std::string SetLanguages(const std::string &Path, const std::vector<std::string> &Languages)
{
    std::fstream file(Path, std::ios::in | std::ios::out | std::ios::binary);
    if (!file)
        return "cannot open " + Path;
    uint64_t offset = 0;
    std::vector<unsigned char> bytes;
    if (!FindChapters(file, offset, bytes))
        return "no chapters found in " + Path;
    const std::vector<TElement> atoms = Atoms(bytes);
    bool changed = false;
    // Entries pair with atoms by position; surplus entries or atoms are ignored.
    for (size_t i = 0; i < atoms.size() && i < Languages.size(); ++i) {
        if (!IsThreeLetterCode(Languages[i]))
            continue;
        for (const TElement &language : TitleLanguages(bytes, atoms[i])) {
            // Only three-byte data is overwritten, so each element keeps its size.
            if (language.Size != 3)
                continue;
            std::copy(Languages[i].begin(), Languages[i].end(), bytes.begin() + static_cast<std::ptrdiff_t>(language.DataStart));
            changed = true;
        }
    }
    // With nothing changed, the file is not written and success is reported.
    if (!changed)
        return {};
    RenewChecksum(bytes);
    // Clears any state flag left by the reads so that the seek and the write are attempted.
    file.clear();
    file.seekp(static_cast<std::streamoff>(offset));
    if (!file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size())) || !file.flush())
        return "cannot write " + Path;
    return {};
}

} // namespace matroska_chapters
