// The seed set: one small clip per container the clip maker writes, with and without
// audio or video, made on first use into a folder and reused from there.
#pragma once

#include <string>
#include <vector>

#include "MediaFixtures.h"

namespace fuzz {

struct SeedClip {
    const char *Name;    // file name, with the container's extension
    testing_support::ClipSpec Recipe;
};

const std::vector<SeedClip> &SeedClips();

// The clip's path in Folder, made there when missing; empty with Error set on failure.
std::string MakeSeedClip(const SeedClip &Seed, const std::string &Folder, std::string &Error);

// The seed of that name, or nullptr.
const SeedClip *FindSeedClip(const std::string &Name);

} // namespace fuzz
