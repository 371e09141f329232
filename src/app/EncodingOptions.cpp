#include "EncodingOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "ProfileChoices.h"
#include "ProfileSteps.h"
#include "ProfileTable.h"
#include "TaskOptions.h"

namespace {

struct TCodecName {
    std::string_view ListName;   // lower case
    std::string_view Encoder;
};

constexpr std::array<TCodecName, 5> VideoEncoders{{
    {"h264", "libx264"},
    {"xvid", "libxvid"},
    {"hevc", "libx265"},
    {"vp9", "libvpx-vp9"},
    {"av1", "libsvtav1"},
}};

// The libraries' own Opus encoder is experimental; libopus is the one to use.
constexpr std::array<TCodecName, 5> AudioEncoders{{
    {"aac", "libfaac"},
    {"mpeg4aac", "libfaac"},
    {"mp3", "libmp3lame"},
    {"amr_nb", "libamr_nb"},
    {"opus", "libopus"},
}};

// The frame-size items that keep the source size.
constexpr std::array<std::string_view, 2> SourceSizeItems{"Original Video Size", "Auto"};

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

std::string LowerCase(std::string_view Text)
{
    std::string lower(Text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

template <std::size_t N>
std::string MapCodec(const std::array<TCodecName, N> &Table, std::string_view Text)
{
    std::string lower = LowerCase(Text);
    for (const TCodecName &entry : Table)
        if (entry.ListName == lower)
            return std::string(entry.Encoder);
    return lower;
}

template <std::size_t N>
bool Contains(const std::array<std::string_view, N> &List, std::string_view Text)
{
    return std::find(List.begin(), List.end(), Text) != List.end();
}

} // namespace

std::string_view TextPrefix(std::string_view Text)
{
    std::size_t blank = Text.find(' ');
    return blank == std::string_view::npos ? std::string_view() : Text.substr(0, blank);
}

int32_t ParseListInteger(std::string_view Text)
{
    int32_t value = 0;
    const char *end = Text.data() + Text.size();
    auto [stop, error] = std::from_chars(Text.data(), end, value);
    if (Text.empty() || error != std::errc() || stop != end)
        throw TProfileOptionError("'" + std::string(Text) + "' is not a valid integer value");
    return value;
}

int32_t KilobitsValue(std::string_view Text)
{
    const std::string_view number = TextPrefix(Text);
    if (number.empty())
        return 0;
    const int32_t kilobits = ParseListInteger(number);
    if (kilobits > INT32_MAX / 1000 || kilobits < INT32_MIN / 1000)
        throw TProfileOptionError("'" + std::string(Text) + "' is not a valid bit rate");
    return kilobits * 1000;
}

int32_t AudioBitrateValue(std::string_view Text)
{
    if (Text.find("Kbps") != std::string_view::npos)
        return KilobitsValue(Text);
    return ParseListInteger(TextPrefix(Text));
}

int32_t SampleRateValue(std::string_view Text)
{
    return ParseListInteger(TextPrefix(Text));
}

std::string MapVideoCodec(std::string_view Text)
{
    return MapCodec(VideoEncoders, Text);
}

std::string MapAudioCodec(std::string_view Text)
{
    return MapCodec(AudioEncoders, Text);
}

TFrameSize ParseFrameSize(std::string_view Text)
{
    Text = Text.substr(0, Text.find('('));
    std::string size(Text);
    size.erase(std::remove(size.begin(), size.end(), ' '), size.end());
    TFrameSize parsed;
    if (!size.empty() && !KeepsSourceSize(Text) && !ReadFrameSize(size, parsed))
        throw TProfileOptionError("Incorrect frame size");
    return parsed;
}

bool KeepsSourceSize(std::string_view Text)
{
    return Contains(SourceSizeItems, Text);
}

void BuildCommonOptions(const TProfileChoices &Choices, TOutputOptions &Options)
{
    Options.VideoCodec = MapVideoCodec(Choices.ComboVideoCodec.Text());
    Options.AudioCodec = MapAudioCodec(Choices.ComboAudioCodec.Text());
    const std::string size = Choices.ComboVideoSize.Text();
    if (!KeepsSourceSize(size))
        Options.FrameSize = ParseFrameSize(size);
    Options.AudioChannels = Choices.ComboAudioChannels.Text() == "Stereo" ? 2 : 1;
    if (Contains(MonoExtensions, Choices.OutputExtension))
        Options.AudioChannels = 1;
    if (IsAudioOnlyProfile(Choices.ComboOutputFormat.Text()))
        Options.DisableVideo = true;
    Options.VideoBitrate = KilobitsValue(Choices.ComboVideoBitrate.Text());
    Options.AudioBitrate = AudioBitrateValue(Choices.ComboAudioBitrate.Text());
    Options.AudioSampleRate = SampleRateValue(Choices.ComboSamplingRate.Text());
}

void BuildDeviceOptions(const TProfileChoices &Choices, TOutputOptions &Options)
{
    Options.AudioChannels = Choices.ComboAudioChannels.Text() == "Mono" ? 1 : 2;
    Options.VideoBitrate = KilobitsValue(Choices.ComboVideoBitrate.Text());
    Options.AudioBitrate = KilobitsValue(Choices.ComboAudioBitrate.Text());
    Options.AudioSampleRate = SampleRateValue(Choices.ComboSamplingRate.Text());
    Options.VideoCodec = MapVideoCodec(Choices.ComboVideoCodec.Text());
    Options.AudioCodec = DeviceAudioEncoder;
    Options.FrameSize = ParseFrameSize(Choices.ComboVideoSize.Text());
}

void Build3GPOptions(const TProfileChoices &Choices, TOutputOptions &Options)
{
    Options.VideoBitrate = KilobitsValue(Choices.ComboVideoBitrate.Text());
    // The AMR lists are in bit/s already.
    Options.AudioBitrate = ParseListInteger(TextPrefix(Choices.ComboAudioBitrate.Text()));
    Options.AudioSampleRate = SampleRateValue(Choices.ComboSamplingRate.Text());
    Options.VideoCodec = MapVideoCodec(Choices.ComboVideoCodec.Text());
    Options.AudioCodec = MobileAudioEncoder;
    Options.FrameSize = ParseFrameSize(Choices.ComboVideoSize.Text());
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
    const TheAVCodec *row = FindProfile(Choices.ComboOutputFormat.Text());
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
