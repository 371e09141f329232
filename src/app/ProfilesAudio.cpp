// The audio-only formats: every video list is emptied.
#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "ProfileSteps.h"

using namespace choices;

namespace {

constexpr std::array<Text, 1> Aac{"aac"};
constexpr std::array<Text, 1> Mpeg4Aac{"mpeg4aac"};
constexpr std::array<Text, 1> Mp3{"mp3"};
constexpr std::array<Text, 1> Vorbis{"vorbis"};
constexpr std::array<Text, 1> Ac3{"ac3"};
constexpr std::array<Text, 1> Pcm{"pcm_s16le"};
constexpr std::array<Text, 1> Wmav2{"wmav2"};
constexpr std::array<Text, 1> Mp2{"mp2"};

constexpr TListFill Emptied{};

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

std::span<const TProfileStep> AudioProfiles()
{
    return Steps;
}
