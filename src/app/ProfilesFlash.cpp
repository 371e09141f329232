// Flash: SWF and FLV share their lists except for the bit rates; FLV leaves the channel
// choice alone.
#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "ProfileSteps.h"

using namespace choices;

namespace {

constexpr std::array<TItem, 1> FlvVideo{FlvCodec};
constexpr std::array<TItem, 1> Mp3Only{Mp3Codec};

constexpr TProfileStep Steps[] = {
    {32, {FlvVideo}, {FlashSizes, "Original Video Size"}, {SwfVideoRates, "200 Kbps"}, {FlashFrameRates, "15.0 fps"},
     {Mp3Only}, {StandardAudioRates, "96 Kbps"}, {FlashSampleRates, "44100 Hz"}, TChannelRule::Reset,
     &BuildCommonOptions},
    {33, {FlvVideo}, {FlashSizes, "Original Video Size"}, {FlvVideoRates, "368 Kbps"}, {FlashFrameRates, "15.0 fps"},
     {Mp3Only}, {StandardAudioRates, "96 Kbps"}, {FlashSampleRates, "44100 Hz"}, TChannelRule::Unchanged,
     &BuildCommonOptions},
};

} // namespace

std::span<const TProfileStep> FlashProfiles()
{
    return Steps;
}
