// The audio-only formats: every video list is emptied.
#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "ProfileSteps.h"

using namespace choices;

namespace {

// Each audio profile offers exactly one codec, so its codec list holds a single item. AAC and
// MPEG-4 AAC are separate items, used by type ids 37 and 40.
constexpr std::array<TItem, 1> Aac{AacCodec};
constexpr std::array<TItem, 1> Mpeg4Aac{Mpeg4AacCodec};
constexpr std::array<TItem, 1> Mp3{Mp3Codec};
constexpr std::array<TItem, 1> Vorbis{VorbisCodec};
constexpr std::array<TItem, 1> Ac3{Ac3Codec};
constexpr std::array<TItem, 1> Pcm{PcmCodec};
constexpr std::array<TItem, 1> Wmav2{Wmav2Codec};
constexpr std::array<TItem, 1> Mp2{Mp2Codec};

// A default TListFill with no list and no preselected text; each row passes it for all four video
// lists.
constexpr TListFill Emptied{};

// Each row gives the type id (its ProfileTable position), four video fills, the audio codec, rate
// and sample-rate fills with the text to preselect, the channel rule and the option builder. Rows
// 43–45 take StandardSampleRatesWide; every row resets channels and uses BuildCommonOptions.
constexpr TProfileStep Steps[] = {
    {37, Emptied, Emptied, Emptied, Emptied, {Aac}, {StandardAudioRates, "128 Kbps"},
     {StandardSampleRates, "48000 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
    {40, Emptied, Emptied, Emptied, Emptied, {Mpeg4Aac}, {StandardAudioRates, "128 Kbps"},
     {StandardSampleRates, "48000 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
    {41, Emptied, Emptied, Emptied, Emptied, {Mp3}, {StandardAudioRates, "192 Kbps"},
     {StandardSampleRates, "48000 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
    {42, Emptied, Emptied, Emptied, Emptied, {Vorbis}, {StandardAudioRates, "160 Kbps"},
     {StandardSampleRates, "48000 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
    {43, Emptied, Emptied, Emptied, Emptied, {Ac3}, {StandardAudioRates, "128 Kbps"},
     {StandardSampleRatesWide, "48000 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
    {44, Emptied, Emptied, Emptied, Emptied, {Pcm}, {StandardAudioRates, "128 Kbps"},
     {StandardSampleRatesWide, "44100 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
    {45, Emptied, Emptied, Emptied, Emptied, {Wmav2}, {StandardAudioRates, "128 Kbps"},
     {StandardSampleRatesWide, "48000 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
    {46, Emptied, Emptied, Emptied, Emptied, {Mp2}, {StandardAudioRates, "224 Kbps"},
     {StandardSampleRates, "48000 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
};

} // namespace

// The array lives at namespace scope with static storage, so the returned span stays valid for the
// program's whole run.
std::span<const TProfileStep> AudioProfiles()
{
    return Steps;
}
