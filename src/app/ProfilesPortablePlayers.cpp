// Archos, Creative Zen Vision and iRiver: AVI players with an "Auto" frame size, which
// keeps the source size (see KeepsSourceSize).
#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "ProfileSteps.h"

using namespace choices;

namespace {

constexpr std::array<Text, 1> Mpeg4Only{"MPEG4"};
constexpr std::array<Text, 2> PlayerAudioCodecs{"mp3", "mp2"};

constexpr TProfileStep Steps[] = {
    {63, {Mpeg4Only}, {ArchosSizes, "480 x 272"}, {ArchosVideoRates, "1500 Kbps"}, {StandardFrameRates, "Auto"},
     {PlayerAudioCodecs}, {StandardAudioRates, "128 Kbps"}, {StandardSampleRates, "48000 Hz"},
     TChannelRule::Unchanged, &BuildCommonOptions},
    {64, {Mpeg4Only}, {ArchosSizes, "720 x 480"}, {ArchosVideoRates, "2000 Kbps"}, {StandardFrameRates, "Auto"},
     {PlayerAudioCodecs}, {StandardAudioRates, "128 Kbps"}, {StandardSampleRates, "48000 Hz"},
     TChannelRule::Unchanged, &BuildCommonOptions},
    {65, {Mpeg4Only}, {ArchosSizes, "640 x 480"}, {ArchosVideoRates, "1500 Kbps"}, {StandardFrameRates, "Auto"},
     {PlayerAudioCodecs}, {StandardAudioRates, "128 Kbps"}, {StandardSampleRates, "48000 Hz"},
     TChannelRule::Unchanged, &BuildCommonOptions},
    {66, {Mpeg4Only}, {ArchosSizes, "640 x 480"}, {ArchosVideoRates, "1500 Kbps"}, {StandardFrameRates, "Auto"},
     {PlayerAudioCodecs}, {StandardAudioRates, "128 Kbps"}, {StandardSampleRates, "48000 Hz"},
     TChannelRule::Unchanged, &BuildCommonOptions},
};

} // namespace

std::span<const TProfileStep> PortablePlayerProfiles()
{
    return Steps;
}
