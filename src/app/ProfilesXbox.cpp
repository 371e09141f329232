// Xbox360: the MP4, WMV, AVI and MPEG-2 lists under their own names.
#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "ProfileSteps.h"

using namespace choices;

namespace {

constexpr std::array<Text, 3> Mp4VideoCodecs{"MPEG4", "H264", "XVid"};
constexpr std::array<Text, 1> WmvVideoCodecs{"WMV2"};
constexpr std::array<Text, 2> AviVideoCodecs{"MPEG4", "H264"};
constexpr std::array<Text, 1> Mpeg2Video{"MPEG2VIDEO"};
constexpr std::array<Text, 1> AacOnly{"mpeg4aac"};
constexpr std::array<Text, 1> Wmav2Only{"wmav2"};
constexpr std::array<Text, 4> AviAudioCodecs{"pcm_s16le", "mp3", "mp2", "ac3"};
constexpr std::array<Text, 2> Mpeg2AudioCodecs{"mp2", "ac3"};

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
    return Steps;
}
