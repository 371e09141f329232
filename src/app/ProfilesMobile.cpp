// 3GP and 3G2: small frames, AMR audio in bit/s, always mono.
#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "ProfileSteps.h"

using namespace choices;

namespace {

// Both profiles share these lists, so editing one changes both.
constexpr std::array<TItem, 3> VideoCodecs{Mpeg4Codec, H263Codec, H264Codec};
constexpr std::array<TItem, 2> AudioCodecs{AmrNbCodec, Mpeg4AacCodec};

// Type ids 0 and 1 are identical rows. AMR rates are in bit/s (7400 bps). The Mono rule and
// Build3GPOptions apply to both.
constexpr TProfileStep Steps[] = {
    {0, {VideoCodecs}, {MobileSizes, "176 x 144 (QCIF)"}, {MobileVideoRates, "128 Kbps"}, {MobileFrameRates, "Auto"},
     {AudioCodecs}, {AmrRates, "7400 bps"}, {MobileSampleRates, "8000  bps"}, TChannelRule::Mono, &Build3GPOptions},
    {1, {VideoCodecs}, {MobileSizes, "176 x 144 (QCIF)"}, {MobileVideoRates, "128 Kbps"}, {MobileFrameRates, "Auto"},
     {AudioCodecs}, {AmrRates, "7400 bps"}, {MobileSampleRates, "8000  bps"}, TChannelRule::Mono, &Build3GPOptions},
};

} // namespace

// Returns a span over the static array.
std::span<const TProfileStep> MobileProfiles()
{
    return Steps;
}
