// Deterministic damage: a case seed picks the mutations (bit flips, truncation, a chunk
// cut out or repeated, extreme 32-bit integers written over the bytes) and every
// mutation is kept as text, so that a case is re-made from its seed clip alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

struct Mutation {
    enum class Kind { Flip, Truncate, Cut, Repeat, Integer };
    Kind What = Kind::Flip;
    uint64_t Offset = 0;
    uint64_t Length = 0;     // Cut, Repeat: the chunk; Flip: the bit mask (1..255)
    uint32_t Value = 0;      // Integer: the value written
    bool BigEndian = false;  // Integer
};

// Between one and four mutations for a file of Size bytes, chosen by Seed.
std::vector<Mutation> ChooseMutations(uint64_t Seed, uint64_t Size);

// Applies the mutations in order; offsets beyond the (changing) end are clamped.
void Apply(const std::vector<Mutation> &Mutations, std::string &Bytes);

// "flip@120:0x40,int@8:0xffffffff:be,cut@300+64,repeat@90+40,trunc@5000"
std::string Describe(const std::vector<Mutation> &Mutations);
// The inverse of Describe; false on a malformed text.
bool Parse(const std::string &Text, std::vector<Mutation> &Mutations);

// The same sequence on every platform: splitmix64.
class Random {
public:
    explicit Random(uint64_t Seed) : State(Seed) {}
    uint64_t Next();
    uint64_t Below(uint64_t Limit) { return Limit ? Next() % Limit : 0; }

private:
    uint64_t State;
};

} // namespace fuzz
