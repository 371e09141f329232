// RealMedia, Windows Media Video and the Advanced Streaming Format.
#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "ProfileSteps.h"

using namespace choices;

namespace {

constexpr std::array<TItem, 2> RealVideoCodecs{Rv10Codec, Rv20Codec};
constexpr std::array<TItem, 1> WmvVideoCodecs{Wmv2Codec};
constexpr std::array<TItem, 1> AsfVideoCodecs{MsMpeg4Codec};
// One audio codec per container: AC3 for RealVideo, WMAV2 for WMV and MP3 for ASF.
constexpr std::array<TItem, 1> Ac3Only{Ac3Codec};
constexpr std::array<TItem, 1> Wmav2Only{Wmav2Codec};
constexpr std::array<TItem, 1> Mp3Only{Mp3Codec};

// Each profile pairs its codecs with its own video rate list: RealVideo rates for 30, the general
// list for 31 and ASF rates for 38. Only 30 takes the wide sample-rate list.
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
    // A view of the static table; it stays valid as long as the program runs.
    return Steps;
}
