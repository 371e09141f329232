// Today's video formats: H.264 and H.265 in MP4, H.264 and AV1 in Matroska, VP9 in
// WebM, and the two profiles that copy the streams into another container. Every list
// starts with "Original", the source's own value, which is also what they preselect.
#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "ProfileSteps.h"

using namespace choices;

namespace {

constexpr std::array<TItem, 1> H264Only{H264Codec};
constexpr std::array<TItem, 1> HevcOnly{HevcCodec};
constexpr std::array<TItem, 1> Vp9Only{Vp9Codec};
constexpr std::array<TItem, 1> Av1Only{Av1Codec};
constexpr std::array<TItem, 1> CopyOnly{CopyCodec};
constexpr std::array<TItem, 1> AacOnly{AacCodec};
constexpr std::array<TItem, 1> OpusOnly{OpusCodec};
constexpr std::array<TItem, 2> MatroskaAudioCodecs{AacCodec, OpusCodec};

constexpr TListFill Emptied{};
constexpr TListFill Sizes{ModernSizes, Original};
constexpr TListFill FrameRates{ModernFrameRates, Original};
constexpr TListFill Channels{ModernChannels, Original};
constexpr TListFill AnySampleRate{ModernSampleRates, Original};
constexpr TListFill OpusSampleRate{OpusSampleRates, Original};
constexpr TListFill AacRates{ModernAudioRates, "160 Kbps"};
constexpr TListFill OpusRates{ModernAudioRates, "128 Kbps"};
constexpr TListFill Kept{OriginalOnly, Original};

constexpr TProfileStep Steps[] = {
    {75, {H264Only}, Sizes, {X264Qualities, "23 CRF"}, FrameRates, {AacOnly}, AacRates, AnySampleRate,
     TChannelRule::Reset, &BuildModernOptions, Channels},
    {76, {HevcOnly}, Sizes, {X265Qualities, "28 CRF"}, FrameRates, {AacOnly}, AacRates, AnySampleRate,
     TChannelRule::Reset, &BuildModernOptions, Channels},
    {77, {H264Only}, Sizes, {X264Qualities, "23 CRF"}, FrameRates, {MatroskaAudioCodecs}, AacRates, AnySampleRate,
     TChannelRule::Reset, &BuildModernOptions, Channels},
    {78, {Vp9Only}, Sizes, {Vp9Qualities, "32 CRF"}, FrameRates, {OpusOnly}, OpusRates, OpusSampleRate,
     TChannelRule::Reset, &BuildModernOptions, Channels},
    {79, {Av1Only}, Sizes, {Av1Qualities, "35 CRF"}, FrameRates, {OpusOnly}, OpusRates, OpusSampleRate,
     TChannelRule::Reset, &BuildModernOptions, Channels},
    // Remux: nothing is decoded, so nothing can be changed either.
    {80, {CopyOnly}, Kept, Emptied, Kept, {CopyOnly}, Emptied, Kept, TChannelRule::Reset, &BuildModernOptions, Kept},
    {81, {CopyOnly}, Kept, Emptied, Kept, {CopyOnly}, Emptied, Kept, TChannelRule::Reset, &BuildModernOptions, Kept},
};

} // namespace

std::span<const TProfileStep> ModernVideoProfiles()
{
    return Steps;
}
