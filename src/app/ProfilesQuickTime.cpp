// MOV and MP4.
#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "ProfileSteps.h"

using namespace choices;

namespace {

// MOV offers MPEG-4 alone; MP4 adds H.264 and XvidMixedCaseCodec.
constexpr std::array<TItem, 1> MovVideoCodecs{Mpeg4Codec};
constexpr std::array<TItem, 3> Mp4VideoCodecs{Mpeg4Codec, H264Codec, XvidMixedCaseCodec};
constexpr std::array<TItem, 1> AacOnly{Mpeg4AacCodec};

// Profiles 26 and 27 differ only in their video codec list; both keep the source frame size and
// the "Auto" frame rate, with AAC at 44100 Hz.
constexpr TProfileStep Steps[] = {
    {26, {MovVideoCodecs}, {GeneralSizes, "Original Video Size"}, {GeneralVideoRates, "1200 Kbps"},
     {StandardFrameRates, "Auto"}, {AacOnly}, {StandardAudioRates, "128 Kbps"},
     {StandardSampleRates, "44100 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
    {27, {Mp4VideoCodecs}, {GeneralSizes, "Original Video Size"}, {GeneralVideoRates, "1200 Kbps"},
     {StandardFrameRates, "Auto"}, {AacOnly}, {StandardAudioRates, "128 Kbps"},
     {StandardSampleRates, "44100 Hz"}, TChannelRule::Reset, &BuildCommonOptions},
};

} // namespace

std::span<const TProfileStep> QuickTimeProfiles()
{
    // Returns a view of the static table, which stays valid for the program's whole run.
    return Steps;
}
