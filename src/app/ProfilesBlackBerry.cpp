// BlackBerry MPEG-4, AVI and 3GP. The 3GP profile goes through the common builder; its
// ".3gp" extension makes it mono there, and its audio rates are AMR rates in bit/s.
#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "ProfileSteps.h"

using namespace choices;

namespace {

constexpr std::array<TItem, 1> Mpeg4Only{Mpeg4Codec};
constexpr std::array<TItem, 1> H263Only{H263Codec};
constexpr std::array<TItem, 2> ThreeGpVideoCodecs{Mpeg4Codec, H263Codec};
constexpr std::array<TItem, 1> AacOnly{Mpeg4AacCodec};
constexpr std::array<TItem, 2> AviAudioCodecs{Mp3Codec, PcmCodec};
constexpr std::array<TItem, 2> ThreeGpAudioCodecs{AmrNbCodec, Mpeg4AacCodec};

constexpr TProfileStep Steps[] = {
    {67, {Mpeg4Only}, {BlackBerrySizes, "320 x 240"}, {BlackBerryMpeg4VideoRates, "300 Kbps"},
     {BlackBerryFrameRates, "24 fps"}, {AacOnly}, {BlackBerryMpeg4AudioRates, "80 Kbps"},
     {StandardSampleRates, "44100 Hz"}, TChannelRule::Unchanged, &BuildCommonOptions},
    {68, {H263Only}, {BlackBerryAviSize, "176 x 144"}, {BlackBerryAviVideoRates, "300 Kbps"}, {BlackBerryFrameRates, "24 fps"},
     {AviAudioCodecs}, {StandardAudioRates, "64 Kbps"}, {StandardSampleRates, "44100 Hz"}, TChannelRule::Unchanged,
     &BuildCommonOptions},
    {69, {ThreeGpVideoCodecs}, {BlackBerrySizes, "176 x 144"}, {BlackBerry3gpVideoRates, "128 Kbps"},
     {BlackBerry3gpFrameRates, "15 fps"}, {ThreeGpAudioCodecs}, {AmrRates, "4750 bps"},
     {BlackBerry3gpSampleRates, "8000  Hz"}, TChannelRule::Unchanged, &BuildCommonOptions},
};

} // namespace

std::span<const TProfileStep> BlackBerryProfiles()
{
    return Steps;
}
