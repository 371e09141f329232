// Xbox360: the MP4, WMV, AVI and MPEG-2 lists under their own names.
#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "ProfileSteps.h"

using namespace choices;

namespace {

// These lists sit in an unnamed namespace, so they do not clash with the same names in the other
// profile files; each file has its own copies.
constexpr std::array<TItem, 3> Mp4VideoCodecs{Mpeg4Codec, H264Codec, XvidMixedCaseCodec};
constexpr std::array<TItem, 1> WmvVideoCodecs{Wmv2Codec};
constexpr std::array<TItem, 2> AviVideoCodecs{Mpeg4Codec, H264Codec};
constexpr std::array<TItem, 1> Mpeg2Video{Mpeg2VideoCodec};
constexpr std::array<TItem, 1> AacOnly{Mpeg4AacCodec};
constexpr std::array<TItem, 1> Wmav2Only{Wmav2Codec};
// The AVI profile is the only one here that offers PCM, and the only one with a choice of four
// audio codecs.
constexpr std::array<TItem, 4> AviAudioCodecs{PcmCodec, Mp3Codec, Mp2Codec, Ac3Codec};
constexpr std::array<TItem, 2> Mpeg2AudioCodecs{Mp2Codec, Ac3Codec};

// Profiles 71 to 74. Only 74 fixes the frame rate, at 25.0 fps, and asks for 2000 Kbps video and
// 192 Kbps audio; the others keep "Auto" and 128 Kbps.
constexpr TProfileStep Steps[] = {
    {71, {Mp4VideoCodecs}, {GeneralSizes, "Original Video Size"}, {GeneralVideoRates, "1200 Kbps"},
     {StandardFrameRates, "Auto"}, {AacOnly}, {StandardAudioRates, "128 Kbps"},
     {StandardSampleRates, "44100 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
    {72, {WmvVideoCodecs}, {GeneralSizes, "320 x 240 (VGA)"}, {GeneralVideoRates, "1200 Kbps"},
     {StandardFrameRates, "Auto"}, {Wmav2Only}, {StandardAudioRates, "128 Kbps"},
     {StandardSampleRates, "48000 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
    {73, {AviVideoCodecs}, {GeneralSizes, "Original Video Size"}, {AviVideoRates, "1200 Kbps"},
     {StandardFrameRates, "Auto"}, {AviAudioCodecs}, {StandardAudioRates, "128 Kbps"},
     {StandardSampleRates, "48000 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
    {74, {Mpeg2Video}, {GeneralSizes, "320 x 240 (VGA)"}, {GeneralVideoRates, "2000 Kbps"},
     {StandardFrameRates, "25.0 fps"}, {Mpeg2AudioCodecs}, {StandardAudioRates, "192 Kbps"},
     {StandardSampleRates, "44100 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
};

} // namespace

std::span<const TProfileStep> XboxProfiles()
{
    // A view of the static table, valid for the whole run.
    return Steps;
}
