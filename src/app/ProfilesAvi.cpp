// AVI, DivX AVI and XviD AVI.
#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "ProfileSteps.h"

using namespace choices;

namespace {

constexpr std::array<Text, 2> AviVideoCodecs{"MPEG4", "H264"};
constexpr std::array<Text, 1> DivXVideoCodecs{"MPEG4"};
constexpr std::array<Text, 1> XviDVideoCodecs{"XVID"};
constexpr std::array<Text, 4> AviAudioCodecs{"pcm_s16le", "mp3", "mp2", "ac3"};
constexpr std::array<Text, 1> Mp3Only{"mp3"};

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

std::span<const TProfileStep> AviProfiles()
{
    return Steps;
}
