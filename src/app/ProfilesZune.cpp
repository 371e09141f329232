// Zune: MPEG-4 and WMV.
#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "ProfileSteps.h"

using namespace choices;

namespace {

// The MPEG-4 profile offers MPEG-4 or H.264 with AAC; the WMV profile offers WMV2 with WMAV2.
constexpr std::array<TItem, 2> Mpeg4VideoCodecs{Mpeg4Codec, H264Codec};
constexpr std::array<TItem, 1> WmvVideoCodecs{Wmv2Codec};
constexpr std::array<TItem, 1> AacOnly{Mpeg4AacCodec};
constexpr std::array<TItem, 1> Wmav2Only{Wmav2Codec};

// Profile 49 fixes 29.97 fps from the NTSC list at 1500 Kbps, while 50 keeps "Auto" at 1200 Kbps
// and 48000 Hz.
constexpr TProfileStep Steps[] = {
    {49, {Mpeg4VideoCodecs}, {ZuneSizes, "320 x 240 "}, {ZuneVideoRates, "1500 Kbps"}, {NtscFrameRate, "29.97 fps"},
     {AacOnly}, {StandardAudioRates, "128 Kbps"}, {StandardSampleRatesWide, "44100 Hz"}, TChannelRule::Reset,
     &BuildCommonOptions},
    {50, {WmvVideoCodecs}, {ZuneSizes, "320 x 240 "}, {ZuneVideoRates, "1200 Kbps"}, {StandardFrameRates, "Auto"},
     {Wmav2Only}, {StandardAudioRates, "128 Kbps"}, {StandardSampleRatesWide, "48000 Hz"}, TChannelRule::Reset,
     &BuildCommonOptions},
};

} // namespace

std::span<const TProfileStep> ZuneProfiles()
{
    // A view of the static table, valid for the whole run.
    return Steps;
}
