// MOV and MP4.
#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "ProfileSteps.h"

using namespace choices;

namespace {

constexpr std::array<Text, 1> MovVideoCodecs{"MPEG4"};
constexpr std::array<Text, 3> Mp4VideoCodecs{"MPEG4", "H264", "XVid"};
constexpr std::array<Text, 1> AacOnly{"mpeg4aac"};

constexpr TProfileStep Steps[] = {
    {26, {MovVideoCodecs}, {GeneralSizes, "Original Video Size"}, {GeneralVideoRates, "1200 Kbps"},
     {StandardFrameRates, "Auto"}, {AacOnly}, {StandardAudioRates, "128 Kbps"},
     {StandardSampleRates, "44100 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
    {27, {Mp4VideoCodecs}, {GeneralSizes, "Original Video Size"}, {GeneralVideoRates, "1200 Kbps"},
     {StandardFrameRates, "Auto"}, {AacOnly}, {StandardAudioRates, "128 Kbps"},
     {StandardSampleRates, "44100 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
};

} // namespace

std::span<const TProfileStep> QuickTimeProfiles()
{
    return Steps;
}
