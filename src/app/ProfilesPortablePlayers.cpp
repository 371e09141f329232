// Archos, Creative Zen Vision and iRiver: AVI players with an "Auto" frame size, which
// keeps the source size like "Original Video Size".
#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "ProfileSteps.h"

using namespace choices;

namespace {

// Every step here shares these two lists: MPEG-4 video only, with MP3 or MP2 audio.
constexpr std::array<TItem, 1> Mpeg4Only{Mpeg4Codec};
constexpr std::array<TItem, 2> PlayerAudioCodecs{Mp3Codec, Mp2Codec};

// Profiles 63 to 66 differ only in frame size and video rate, and 65 and 66 are the same entry.
// Unlike the other profile tables these use TChannelRule::Unchanged, and all keep the frame rate
// at "Auto".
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
    // The span views a static array, so callers may keep it for the whole run.
    return Steps;
}
