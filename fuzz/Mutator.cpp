/*
 * Chooses, applies and writes out the mutations of a case. ChooseMutations draws from a Random
 * seeded with the case seed, so one seed and size give one list; Describe writes that list as text
 * and Parse reads it back; Apply carries it out on the bytes in order, each step seeing the size
 * the earlier steps left.
 */
#include "Mutator.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <sstream>

namespace fuzz {

namespace {

// Values that break size, count, rate and time fields.
const uint32_t ExtremeValues[] = {0u, 1u, 0x7FFFu, 0x8000u, 0xFFFFu, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFEu};

// Headers and index tables sit at either end of most files; half the mutations go there.
uint64_t PickOffset(Random &Random, uint64_t Size)
{
    // Cases 0 and 1 land in the first or last 1024 bytes, cases 2 and 3 anywhere; for 40000 bytes
    // that is 0..1023, 38976..39999 or 0..39999.
    if (Size == 0)
        return 0;
    switch (Random.Below(4)) {
    case 0: return Random.Below(std::min<uint64_t>(Size, 1024));
    case 1: return Size - 1 - Random.Below(std::min<uint64_t>(Size, 1024));
    default: return Random.Below(Size);
    }
}

uint64_t PickLength(Random &Random, uint64_t Size)
{
    // The chunk is up to a quarter or a sixty-fourth of the file and at least 1: for 40000 bytes,
    // 1..10000 or 1..625.
    uint64_t limit = std::max<uint64_t>(1, Size / (Random.Below(2) ? 4 : 64));
    return 1 + Random.Below(limit);
}

} // namespace

uint64_t Random::Next()
{
    // The state moves by a fixed step each call and the result is a mix of it, so the nth value
    // depends only on the seed and n.
    uint64_t z = (State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::vector<Mutation> ChooseMutations(uint64_t Seed, uint64_t Size)
{
    Random random(Seed);
    std::vector<Mutation> mutations;
    // The order of draws here fixes what a case seed means; recipes already written keep their
    // damage because they store the mutations themselves.
    const uint64_t count = 1 + random.Below(4);
    for (uint64_t i = 0; i < count; ++i) {
        Mutation m;
        switch (random.Below(10)) {
        case 0: case 1: case 2:
            m.What = Mutation::Kind::Flip;
            m.Offset = PickOffset(random, Size);
            // The mask is 1..255 and never 0, so a flip inside the file always changes its byte.
            m.Length = 1 + random.Below(255);
            break;
        case 3:
            m.What = Mutation::Kind::Truncate;
            // Offset 1..Size-1, so at least one byte stays; with a Size of 0 or 1 the offset is 1.
            m.Offset = 1 + random.Below(std::max<uint64_t>(Size, 2) - 1);
            break;
        case 4: case 5:
            m.What = Mutation::Kind::Cut;
            m.Offset = PickOffset(random, Size);
            m.Length = PickLength(random, Size);
            break;
        case 6:
            m.What = Mutation::Kind::Repeat;
            m.Offset = PickOffset(random, Size);
            m.Length = PickLength(random, Size);
            break;
        default:
            m.What = Mutation::Kind::Integer;
            m.Offset = PickOffset(random, Size);
            // Three times in four one of the extreme values, otherwise any 32 bits.
            m.Value = random.Below(4) ? ExtremeValues[random.Below(std::size(ExtremeValues))]
                                      : static_cast<uint32_t>(random.Next());
            m.BigEndian = random.Below(2);
            break;
        }
        mutations.push_back(m);
    }
    return mutations;
}

void Apply(const std::vector<Mutation> &Mutations, std::string &Bytes)
{
    for (const Mutation &m : Mutations) {
        const uint64_t size = Bytes.size();
        // Offsets are clamped against the size as it stands now, after the mutations before this
        // one.
        const uint64_t at = std::min(m.Offset, size);
        switch (m.What) {
        case Mutation::Kind::Flip:
            if (at < size)
                Bytes[at] = static_cast<char>(Bytes[at] ^ static_cast<char>(m.Length & 0xFF));
            break;
        case Mutation::Kind::Truncate:
            // Never below one byte: trunc@0 leaves "0" of "0123456789", and an offset past the end
            // leaves the bytes unchanged.
            Bytes.resize(std::max<uint64_t>(1, at));
            break;
        case Mutation::Kind::Cut:
            Bytes.erase(at, std::min(m.Length, size - at));
            if (Bytes.empty())
                Bytes.push_back('\0');
            break;
        case Mutation::Kind::Repeat:
            // The chunk is copied in front of itself, so it appears twice: repeat@8+5 on ten bytes
            // can take only "89" and gives "012345678989".
            Bytes.insert(at, Bytes.substr(at, std::min(m.Length, size - at)));
            break;
        case Mutation::Kind::Integer:
            // Up to four bytes, stopping at the end: int@8:0x41424344:le on ten bytes writes only
            // 0x44 and 0x43.
            for (uint64_t i = 0; i < 4 && at + i < size; ++i) {
                int shift = static_cast<int>(m.BigEndian ? 8 * (3 - i) : 8 * i);
                Bytes[at + i] = static_cast<char>((m.Value >> shift) & 0xFF);
            }
            break;
        }
    }
}

std::string Describe(const std::vector<Mutation> &Mutations)
{
    std::ostringstream text;
    char part[96];
    for (size_t i = 0; i < Mutations.size(); ++i) {
        const Mutation &m = Mutations[i];
        switch (m.What) {
        case Mutation::Kind::Flip:
            // Each format here must match the one Parse reads; an empty list gives an empty text,
            // which Parse refuses.
            std::snprintf(part, sizeof part, "flip@%" PRIu64 ":0x%02" PRIx64, m.Offset, m.Length);
            break;
        case Mutation::Kind::Truncate:
            std::snprintf(part, sizeof part, "trunc@%" PRIu64, m.Offset);
            break;
        case Mutation::Kind::Cut:
        case Mutation::Kind::Repeat:
            std::snprintf(part, sizeof part, "%s@%" PRIu64 "+%" PRIu64, m.What == Mutation::Kind::Cut ? "cut" : "repeat",
                          m.Offset, m.Length);
            break;
        case Mutation::Kind::Integer:
            std::snprintf(part, sizeof part, "int@%" PRIu64 ":0x%08x:%s", m.Offset, m.Value, m.BigEndian ? "be" : "le");
            break;
        }
        text << (i ? "," : "") << part;
    }
    return text.str();
}

bool Parse(const std::string &Text, std::vector<Mutation> &Mutations)
{
    Mutations.clear();
    std::istringstream items(Text);
    std::string item;
    while (std::getline(items, item, ',')) {
        Mutation m;
        char endian[3] = {};
        unsigned value = 0;
        uint64_t offset = 0, length = 0;
        if (std::sscanf(item.c_str(), "flip@%" SCNu64 ":0x%" SCNx64, &offset, &length) == 2) {
            m.What = Mutation::Kind::Flip;
        } else if (std::sscanf(item.c_str(), "trunc@%" SCNu64, &offset) == 1) {
            m.What = Mutation::Kind::Truncate;
        } else if (std::sscanf(item.c_str(), "cut@%" SCNu64 "+%" SCNu64, &offset, &length) == 2) {
            m.What = Mutation::Kind::Cut;
        } else if (std::sscanf(item.c_str(), "repeat@%" SCNu64 "+%" SCNu64, &offset, &length) == 2) {
            m.What = Mutation::Kind::Repeat;
        } else if (std::sscanf(item.c_str(), "int@%" SCNu64 ":0x%x:%2s", &offset, &value, endian) == 3) {
            m.What = Mutation::Kind::Integer;
            m.Value = value;
            m.BigEndian = std::string(endian) == "be";
        } else {
            return false;
        }
        m.Offset = offset;
        m.Length = length;
        Mutations.push_back(m);
    }
    // A text with no items at all, such as an empty one, is refused as well.
    return !Mutations.empty();
}

} // namespace fuzz
