/*
 * Turns a batch seed and case number into a case, and a case into its recipe line and back.
 * MakeCase draws everything but the mutations, which ChooseMutationsFor draws later from the case
 * seed once the seed clip's size is known.
 */
#include "FuzzCase.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

#include "SeedClips.h"

namespace fuzz {

const std::vector<const char *> &VideoProfiles()
{
    static const std::vector<const char *> names = {
        "MP4 - MPEG4 Video (*.mp4)", "iPod (*.mp4)", "AVI - XviD Video (*.avi)", "FLV - Flash Flv Video (*.flv)",
        "MPEG-2 Movie (*.mpg)", "WMV - Windows Media Video (*.wmv)",
    };
    return names;
}

const std::vector<const char *> &AudioProfiles()
{
    static const std::vector<const char *> names = {
        "MP3 - Mpeg Layer3 Audio (*.mp3)", "M4A - Mpeg4 Audio File (*.m4a)", "WMA - Windows Media Audio (*.wma)",
    };
    return names;
}

FuzzCase MakeCase(uint64_t BatchSeed, uint64_t Index)
{
    // The draws below come from this one state in a fixed order, so a batch seed and index give
    // the same case as long as the clip and profile tables are unchanged.
    Random random(BatchSeed * 0x100000001B3ull + Index);
    FuzzCase c;
    c.Seed = random.Next();
    c.SeedName = SeedClips()[random.Below(SeedClips().size())].Name;
    c.VideoProfile = random.Below(VideoProfiles().size());
    c.AudioProfile = random.Below(AudioProfiles().size());
    return c;
}

void ChooseMutationsFor(FuzzCase &Case, uint64_t SeedSize)
{
    Case.Mutations = ChooseMutations(Case.Seed, SeedSize);
}

std::string FuzzCase::Recipe() const
{
    char text[160];
    std::snprintf(text, sizeof text, "seed=%s case=%" PRIu64 " video=%zu audio=%zu mutations=", SeedName.c_str(), Seed,
                  VideoProfile, AudioProfile);
    return text + Describe(Mutations);
}

bool ParseRecipe(const std::string &Line, FuzzCase &Case)
{
    // Text from '#' on is a note; a word without '=', an unknown name or a number that stoull or
    // stoul refuses rejects the whole line.
    std::istringstream words(Line.substr(0, Line.find('#')));
    std::string word;
    bool seed = false, mutations = false;
    while (words >> word) {
        const size_t equals = word.find('=');
        if (equals == std::string::npos)
            return false;
        const std::string name = word.substr(0, equals), value = word.substr(equals + 1);
        try {
            // An unknown seed clip is recorded but leaves the line refused; profile numbers wrap,
            // so video=8 over the six video profiles gives index 2.
            if (name == "seed")
                seed = FindSeedClip(Case.SeedName = value) != nullptr;
            else if (name == "case")
                Case.Seed = std::stoull(value);
            else if (name == "video")
                Case.VideoProfile = std::stoul(value) % VideoProfiles().size();
            else if (name == "audio")
                Case.AudioProfile = std::stoul(value) % AudioProfiles().size();
            else if (name == "mutations")
                mutations = Parse(value, Case.Mutations);
            else
                return false;
        } catch (const std::exception &) {
            return false;
        }
    }
    // A line missing case, video or audio keeps whatever Case already held for them.
    return seed && mutations;
}

} // namespace fuzz
