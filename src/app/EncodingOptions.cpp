#include "EncodingOptions.h"

#include <algorithm>

#include "ProfileChoices.h"
#include "ProfileSteps.h"
#include "ProfileTable.h"
#include "TaskOptions.h"

namespace {

// Profiles whose container carries mono audio only.
constexpr std::array<std::string_view, 2> MonoExtensions{"3GP", "3G2"};

// The device and mobile builders always use these encoders, whatever the list shows.
constexpr std::string_view DeviceAudioEncoder = "libfaac";
constexpr std::string_view MobileAudioEncoder = "libamr_nb";

constexpr std::array<TVolumeStep, VolumePositionCount> VolumeTable{{
    {"0%", 1},
    {"20%", 50},
    {"40%", 100},
    {"60%", 150},
    {"80%", 200},
    {"100%", 255},
    {"120%", 300},
    {"140%", 350},
    {"160%", 400},
    {"180%", 450},
    {"200%", 600},
}};

template <std::size_t N>
bool Contains(const std::array<std::string_view, N> &List, std::string_view Text)
{
    return std::find(List.begin(), List.end(), Text) != List.end();
}

// The selected value of a list the builder cannot do without; a list with nothing
// selected (or emptied) fails the file with a message instead.
template <class T>
const T &Required(const TChoiceList &List, std::string_view What)
{
    if (const T *value = List.ValueAs<T>())
        return *value;
    throw TProfileOptionError("No " + std::string(What) + " is chosen");
}

// A fixed size; "Original Video Size", the players' "Auto" and an empty list leave the
// size unset, so that the engine keeps the source's (it accepts no "Auto" size).
TFrameSize FixedSizeOf(const TChoiceList &List)
{
    const TFrameSize *size = List.ValueAs<TFrameSize>();
    return size ? *size : TFrameSize{};
}

int32_t SampleRateOf(const TChoiceList &List)
{
    return Required<choices::TSampleRate>(List, "sample rate").Hertz;
}

} // namespace

std::string EncoderOf(const TChoiceList &Codecs)
{
    const choices::TEncoder *encoder = Codecs.ValueAs<choices::TEncoder>();
    return encoder ? std::string(encoder->Name) : std::string();
}

int32_t BitRateOf(const TChoiceList &Rates)
{
    const choices::TBitRate *rate = Rates.ValueAs<choices::TBitRate>();
    return rate ? rate->BitsPerSecond : 0;
}

void BuildCommonOptions(const TProfileChoices &Choices, TOutputOptions &Options)
{
    Options.VideoCodec = EncoderOf(Choices.ComboVideoCodec);
    Options.AudioCodec = EncoderOf(Choices.ComboAudioCodec);
    Options.FrameSize = FixedSizeOf(Choices.ComboVideoSize);
    // Stereo when the list says so, else mono.
    const choices::TChannelCount *channels = Choices.ComboAudioChannels.ValueAs<choices::TChannelCount>();
    Options.AudioChannels = channels ? channels->Channels : 1;
    if (Contains(MonoExtensions, Choices.OutputExtension))
        Options.AudioChannels = 1;
    if (const TheAVCodec *profile = Choices.SelectedProfile(); profile && IsAudioOnlyProfile(*profile))
        Options.DisableVideo = true;
    // An audio profile's emptied video rate list asks for no rate (0).
    Options.VideoBitrate = BitRateOf(Choices.ComboVideoBitrate);
    Options.AudioBitrate = Required<choices::TBitRate>(Choices.ComboAudioBitrate, "audio bit rate").BitsPerSecond;
    Options.AudioSampleRate = SampleRateOf(Choices.ComboSamplingRate);
}

void BuildDeviceOptions(const TProfileChoices &Choices, TOutputOptions &Options)
{
    // Mono when the list says so, else stereo.
    const choices::TChannelCount *channels = Choices.ComboAudioChannels.ValueAs<choices::TChannelCount>();
    Options.AudioChannels = channels ? channels->Channels : 2;
    Options.VideoBitrate = BitRateOf(Choices.ComboVideoBitrate);
    Options.AudioBitrate = BitRateOf(Choices.ComboAudioBitrate);
    Options.AudioSampleRate = SampleRateOf(Choices.ComboSamplingRate);
    Options.VideoCodec = EncoderOf(Choices.ComboVideoCodec);
    Options.AudioCodec = DeviceAudioEncoder;
    Options.FrameSize = FixedSizeOf(Choices.ComboVideoSize);
}

void Build3GPOptions(const TProfileChoices &Choices, TOutputOptions &Options)
{
    Options.VideoBitrate = BitRateOf(Choices.ComboVideoBitrate);
    Options.AudioBitrate = Required<choices::TBitRate>(Choices.ComboAudioBitrate, "audio bit rate").BitsPerSecond;
    Options.AudioSampleRate = SampleRateOf(Choices.ComboSamplingRate);
    Options.VideoCodec = EncoderOf(Choices.ComboVideoCodec);
    Options.AudioCodec = MobileAudioEncoder;
    Options.FrameSize = FixedSizeOf(Choices.ComboVideoSize);
    Options.AudioChannels = 1;
}

void BuildCommonOptions(const TProfileChoices &Choices, const TSourceFacts &, TOutputOptions &Options)
{
    BuildCommonOptions(Choices, Options);
}

void BuildDeviceOptions(const TProfileChoices &Choices, const TSourceFacts &, TOutputOptions &Options)
{
    BuildDeviceOptions(Choices, Options);
}

void Build3GPOptions(const TProfileChoices &Choices, const TSourceFacts &, TOutputOptions &Options)
{
    Build3GPOptions(Choices, Options);
}

void FillProfileOptions(const TProfileChoices &Choices, TOutputOptions &Options, const TSourceFacts &Source)
{
    const TheAVCodec *row = Choices.SelectedProfile();
    if (!row)
        return;
    if (const TProfileStep *step = FindProfileStep(row->TypeId))
        step->FillOptions(Choices, Source, Options);
}

const std::array<TVolumeStep, VolumePositionCount> &VolumeSteps()
{
    return VolumeTable;
}

void TVolumeSetting::TrackBar1Change(int NewPosition)
{
    Position = std::clamp(NewPosition, 0, VolumePositionCount - 1);
    const TVolumeStep &step = VolumeTable[static_cast<std::size_t>(Position)];
    LabelVolume = step.Label;
    OutputVolume = step.Value;
}
