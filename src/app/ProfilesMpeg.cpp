// MPEG-1, MPEG-2 and the two disc formats, whose bit rate and sample rate are fixed.
#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "ProfileSteps.h"

using namespace choices;

namespace {

// MPEG-1 profiles offer only MP2 audio; MPEG-2 also offers AC-3.
constexpr std::array<TItem, 1> Mpeg1Video{Mpeg1VideoCodec};
constexpr std::array<TItem, 1> Mpeg2Video{Mpeg2VideoCodec};
constexpr std::array<TItem, 1> Mp2Only{Mp2Codec};
constexpr std::array<TItem, 2> Mpeg2AudioCodecs{Mp2Codec, Ac3Codec};

// The type ids are not contiguous (28, 29, 34, 35): each row carries its own id. Rows 28 and 29
// use the general lists and reset channels. Rows 34 and 35 use the disc lists, including
// single-rate VcdVideoRate, SvcdVideoRate and DiscSampleRate. They preselect 29.97 fps NTSC and
// leave the channel choice unchanged.
constexpr TProfileStep Steps[] = {
    {28, {Mpeg1Video}, {GeneralSizes, "320 x 240 (VGA)"}, {GeneralVideoRates, "1600 Kbps"},
     {StandardFrameRates, "25.0 fps"}, {Mp2Only}, {StandardAudioRates, "192 Kbps"},
     {StandardSampleRates, "44100 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
    {29, {Mpeg2Video}, {GeneralSizes, "320 x 240 (VGA)"}, {GeneralVideoRates, "2000 Kbps"},
     {StandardFrameRates, "25.0 fps"}, {Mpeg2AudioCodecs}, {StandardAudioRates, "192 Kbps"},
     {StandardSampleRates, "44100 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
    {34, {Mpeg1Video}, {DiscSizes, "352 x 240"}, {VcdVideoRate, "1150 Kbps"}, {DiscFrameRates, "29.97 fps [NTSC]"},
     {Mp2Only}, {StandardAudioRates, "224 Kbps"}, {DiscSampleRate, "44100 Hz"}, TChannelRule::Unchanged,
     &BuildCommonOptions},
    {35, {Mpeg2Video}, {DiscSizes, "480 x 480"}, {SvcdVideoRate, "2040 Kbps"}, {DiscFrameRates, "29.97 fps [NTSC]"},
     {Mp2Only}, {StandardAudioRates, "224 Kbps"}, {DiscSampleRate, "44100 Hz"}, TChannelRule::Unchanged,
     &BuildCommonOptions},
};

} // namespace

// Returns a span over the static array.
std::span<const TProfileStep> MpegProfiles()
{
    return Steps;
}
