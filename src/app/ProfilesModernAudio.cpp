// Today's audio formats: FLAC and Apple Lossless (no bit rate: every sample is kept)
// and Opus. The video lists are emptied, as for the other audio formats.
#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "ProfileSteps.h"

using namespace choices;

namespace {

constexpr std::array<TItem, 1> Flac{FlacCodec};
constexpr std::array<TItem, 1> Opus{OpusCodec};
constexpr std::array<TItem, 1> Alac{AlacCodec};

constexpr TListFill Emptied{};
constexpr TListFill Channels{ModernChannels, Original};

constexpr TProfileStep Steps[] = {
    {82, Emptied, Emptied, Emptied, Emptied, {Flac}, Emptied, {ModernSampleRates, Original}, TChannelRule::Reset,
     &BuildModernOptions, Channels},
    {83, Emptied, Emptied, Emptied, Emptied, {Opus}, {ModernAudioRates, "128 Kbps"}, {OpusSampleRates, Original},
     TChannelRule::Reset, &BuildModernOptions, Channels},
    {84, Emptied, Emptied, Emptied, Emptied, {Alac}, Emptied, {ModernSampleRates, Original}, TChannelRule::Reset,
     &BuildModernOptions, Channels},
};

} // namespace

std::span<const TProfileStep> ModernAudioProfiles()
{
    return Steps;
}
