// RealMedia, Windows Media Video and the Advanced Streaming Format.
#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "ProfileSteps.h"

using namespace choices;

namespace {

constexpr std::array<Text, 2> RealVideoCodecs{"RV10", "RV20"};
constexpr std::array<Text, 1> WmvVideoCodecs{"WMV2"};
constexpr std::array<Text, 1> AsfVideoCodecs{"MSMPEG4"};
constexpr std::array<Text, 1> Ac3Only{"ac3"};
constexpr std::array<Text, 1> Wmav2Only{"wmav2"};
constexpr std::array<Text, 1> Mp3Only{"mp3"};

constexpr TProfileStep Steps[] = {
    {30, {RealVideoCodecs}, {GeneralSizes, "320 x 240 (VGA)"}, {RealVideoRates, "384  Kbps"},
     {StandardFrameRates, "Auto"}, {Ac3Only}, {StandardAudioRates, "128 Kbps"},
     {StandardSampleRatesWide, "48000 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
    {31, {WmvVideoCodecs}, {GeneralSizes, "320 x 240 (VGA)"}, {GeneralVideoRates, "1200 Kbps"},
     {StandardFrameRates, "Auto"}, {Wmav2Only}, {StandardAudioRates, "128 Kbps"},
     {StandardSampleRates, "48000 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
    {38, {AsfVideoCodecs}, {GeneralSizes, "Original Video Size"}, {AsfVideoRates, "1200 Kbps"},
     {StandardFrameRates, "Auto"}, {Mp3Only}, {StandardAudioRates, "128 Kbps"},
     {StandardSampleRates, "48000 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
};

} // namespace

std::span<const TProfileStep> StreamingProfiles()
{
    return Steps;
}
