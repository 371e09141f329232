// PSP and PS3.
#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "ProfileSteps.h"

using namespace choices;

namespace {

// Each profile has its own codec lists: the PSP step offers three video codecs and the PS3 step
// only one, and both share the single AAC audio list.
constexpr std::array<TItem, 3> PspVideoCodecs{Mpeg4Codec, H264Codec, XvidCodec};
constexpr std::array<TItem, 1> Ps3VideoCodecs{H264Codec};
constexpr std::array<TItem, 1> AacOnly{Mpeg4AacCodec};

// One entry per profile number, with each list paired with an item text; both entries use
// TChannelRule::Reset.
constexpr TProfileStep Steps[] = {
    {53, {PspVideoCodecs}, {PspSizes, "368 x 208"}, {PspVideoRates, "768 Kbps"}, {PspFrameRates, "29.97 fps"},
     {AacOnly}, {PspAudioRates, "64 Kbps"}, {PspSampleRate, "24000 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
    {58, {Ps3VideoCodecs}, {Ps3Sizes, "720 x 480"}, {Ps3VideoRates, "1200 Kbps"}, {NtscFrameRate, "29.97 fps"},
     {AacOnly}, {StandardAudioRates, "96 Kbps"}, {StandardSampleRatesWide, "44100 Hz"}, TChannelRule::Reset,
     &BuildCommonOptions},
};

} // namespace

std::span<const TProfileStep> PlayStationProfiles()
{
    return Steps;
}
