// iPod, Apple TV, iPod Touch and iPhone: one fixed frame size each.
#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "ProfileSteps.h"

using namespace choices;

namespace {

constexpr std::array<TItem, 2> IPodVideoCodecs{Mpeg4Codec, H264Codec};
constexpr std::array<TItem, 1> Mpeg4Only{Mpeg4Codec};
constexpr std::array<TItem, 1> AacOnly{Mpeg4AacCodec};

constexpr TProfileStep Steps[] = {
    {3, {IPodVideoCodecs}, {IPodSize, "320 x 240"}, {DeviceVideoRates, "512 Kbps"}, {StandardFrameRates, "Auto"},
     {AacOnly}, {StandardAudioRates, "64 Kbps"}, {StandardSampleRates, "44100 Hz"}, TChannelRule::Unchanged,
     &BuildDeviceOptions},
    {10, {Mpeg4Only}, {AppleTvSize, "640 x 480"}, {DeviceVideoRates, "1500 Kbps"}, {StandardFrameRates, "Auto"},
     {AacOnly}, {StandardAudioRates, "128 Kbps"}, {StandardSampleRates, "44100 Hz"}, TChannelRule::Reset,
     &BuildDeviceOptions},
    {13, {Mpeg4Only}, {TouchSize, "480 x 320"}, {DeviceVideoRates, "1200 Kbps"}, {StandardFrameRates, "Auto"},
     {AacOnly}, {StandardAudioRates, "80 Kbps"}, {StandardSampleRates, "44100 Hz"}, TChannelRule::Unchanged,
     &BuildDeviceOptions},
    // The iPhone shares the iPod Touch lists but goes through the common builder, so its
    // channel choice counts.
    {18, {Mpeg4Only}, {TouchSize, "480 x 320"}, {DeviceVideoRates, "1200 Kbps"}, {StandardFrameRates, "Auto"},
     {AacOnly}, {StandardAudioRates, "80 Kbps"}, {StandardSampleRates, "44100 Hz"}, TChannelRule::Reset,
     &BuildCommonOptions},
};

} // namespace

std::span<const TProfileStep> AppleProfiles()
{
    return Steps;
}
