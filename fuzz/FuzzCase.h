// One fuzz case: a seed clip, the damage done to it and the profiles it is converted to,
// written as one line of text that re-makes the case.
//
//   seed=mpeg4_mp3.avi case=1234 video=2 audio=0 mutations=flip@120:0x40,trunc@5000
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Mutator.h"

namespace fuzz {

// The profiles the damaged files are converted to, as the window offers them: one with
// moving pictures and one for sound per case.
const std::vector<const char *> &VideoProfiles();
const std::vector<const char *> &AudioProfiles();

struct FuzzCase {
    std::string SeedName;
    uint64_t Seed = 0;
    size_t VideoProfile = 0, AudioProfile = 0;
    std::vector<Mutation> Mutations;

    std::string Recipe() const;
};

// Case Index of a batch started from BatchSeed on a seed clip of SeedSize bytes.
FuzzCase MakeCase(uint64_t BatchSeed, uint64_t Index);
void ChooseMutationsFor(FuzzCase &Case, uint64_t SeedSize);

// Reads a recipe line (text after '#' is a note); false on a malformed line.
bool ParseRecipe(const std::string &Line, FuzzCase &Case);

} // namespace fuzz
