// Zune: MPEG-4 and WMV.
#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "ProfileSteps.h"

using namespace choices;

namespace {

constexpr std::array<Text, 2> Mpeg4VideoCodecs{"MPEG4", "H264"};
constexpr std::array<Text, 1> WmvVideoCodecs{"WMV2"};
constexpr std::array<Text, 1> FixedFrameRate{"29.97 fps"};
constexpr std::array<Text, 1> AacOnly{"mpeg4aac"};
constexpr std::array<Text, 1> Wmav2Only{"wmav2"};

constexpr TProfileStep Steps[] = {
    {49, {Mpeg4VideoCodecs}, {ZuneSizes, "320 x 240 "}, {ZuneVideoRates, "1500 Kbps"}, {FixedFrameRate, "29.97 fps"},
     {AacOnly}, {StandardAudioRates, "128 Kbps"}, {StandardSampleRatesWide, "44100 Hz"}, TChannelRule::Reset,
     &BuildCommonOptions},
    {50, {WmvVideoCodecs}, {ZuneSizes, "320 x 240 "}, {ZuneVideoRates, "1200 Kbps"}, {StandardFrameRates, "Auto"},
     {Wmav2Only}, {StandardAudioRates, "128 Kbps"}, {StandardSampleRatesWide, "48000 Hz"}, TChannelRule::Reset,
     &BuildCommonOptions},
};

} // namespace

std::span<const TProfileStep> ZuneProfiles()
{
    return Steps;
}
