// PSP and PS3.
#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "ProfileSteps.h"

using namespace choices;

namespace {

constexpr std::array<Text, 3> PspVideoCodecs{"MPEG4", "H264", "XVID"};
constexpr std::array<Text, 1> Ps3VideoCodecs{"H264"};
constexpr std::array<Text, 1> Ps3FrameRate{"29.97 fps"};
constexpr std::array<Text, 1> AacOnly{"mpeg4aac"};
constexpr std::array<Text, 1> PspSampleRate{"24000 Hz"};

constexpr TProfileStep Steps[] = {
    {53, {PspVideoCodecs}, {PspSizes, "368 x 208"}, {PspVideoRates, "768 Kbps"}, {PspFrameRates, "29.97 fps"},
     {AacOnly}, {PspAudioRates, "64 Kbps"}, {PspSampleRate, "24000 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
    {58, {Ps3VideoCodecs}, {Ps3Sizes, "720 x 480"}, {Ps3VideoRates, "1200 Kbps"}, {Ps3FrameRate, "29.97 fps"},
     {AacOnly}, {StandardAudioRates, "96 Kbps"}, {StandardSampleRatesWide, "44100 Hz"}, TChannelRule::Reset,
     &BuildCommonOptions},
};

} // namespace

std::span<const TProfileStep> PlayStationProfiles()
{
    return Steps;
}
