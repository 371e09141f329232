// AVI, DivX AVI and XviD AVI.
#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "ProfileSteps.h"

using namespace choices;

namespace {

// Plain AVI offers MPEG-4 and H.264 video, DivX only MPEG-4, and XviD the Xvid item.
constexpr std::array<TItem, 2> AviVideoCodecs{Mpeg4Codec, H264Codec};
constexpr std::array<TItem, 1> DivXVideoCodecs{Mpeg4Codec};
constexpr std::array<TItem, 1> XviDVideoCodecs{XvidCodec};
// Only plain AVI offers a choice of four audio codecs, with PCM first; DivX and XviD share the
// MP3-only list.
constexpr std::array<TItem, 4> AviAudioCodecs{PcmCodec, Mp3Codec, Mp2Codec, Ac3Codec};
constexpr std::array<TItem, 1> Mp3Only{Mp3Codec};

// The three rows differ only in their video and audio codec lists. Each preselects "Original Video
// Size", 1200 Kbps, "Auto", 128 Kbps and 48000 Hz, and resets channels.
constexpr TProfileStep Steps[] = {
    {22, {AviVideoCodecs}, {GeneralSizes, "Original Video Size"}, {AviVideoRates, "1200 Kbps"},
     {StandardFrameRates, "Auto"}, {AviAudioCodecs}, {StandardAudioRates, "128 Kbps"},
     {StandardSampleRates, "48000 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
    {23, {DivXVideoCodecs}, {GeneralSizes, "Original Video Size"}, {AviVideoRates, "1200 Kbps"},
     {StandardFrameRates, "Auto"}, {Mp3Only}, {StandardAudioRates, "128 Kbps"},
     {StandardSampleRates, "48000 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
    {24, {XviDVideoCodecs}, {GeneralSizes, "Original Video Size"}, {AviVideoRates, "1200 Kbps"},
     {StandardFrameRates, "Auto"}, {Mp3Only}, {StandardAudioRates, "128 Kbps"},
     {StandardSampleRates, "48000 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
};

} // namespace

// Returns a span over the static array.
std::span<const TProfileStep> AviProfiles()
{
    return Steps;
}
