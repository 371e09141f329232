// The option step of today's formats. Each "Original" item leaves its field unset, so
// that the engine keeps the source's size, frame rate, sample rate or channels; the
// video quality item is the encoder's constant-quality value (VideoQuality); the named
// settings of an encoder or muxer (pixel format, the encoder's own switches, the
// muxer's flags) go to the engine as option lines, by the libraries' own names, and
// reach the real context there.
#include <algorithm>
#include <array>

#include "ChoiceItems.h"
#include "EncodingOptions.h"
#include "FrameFit.h"
#include "ProfileChoices.h"
#include "ProfileTable.h"
#include "TaskOptions.h"

namespace {

constexpr std::string_view Copy = "copy";

// How each video encoder is driven besides its "crf" value.
struct TVideoRecipe {
    std::string_view Encoder;
    std::string_view Options;   // option lines for the encoder
    std::string_view Tag;       // the stream's four-character tag, or empty
    bool KeepsHighBitDepth;     // a source deeper than 8 bits is coded in 10 bits
};

constexpr std::array<TVideoRecipe, 4> VideoRecipes{{
    {"libx264", "", "", false},
    // "hvc1" is the tag Apple's players open; x265 reports on the terminal by itself
    // unless told to keep to errors.
    {"libx265", "x265-params=log-level=error", "hvc1", true},
    // Constant quality needs the bit rate 0; rows of a picture may be coded in parallel;
    // speed 4 of the "good" deadline keeps large pictures practical.
    {"libvpx-vp9", "b=0\nrow-mt=1\ncpu-used=4", "", true},
    // Preset 8 of 0 (slowest) .. 13 codes high definition at a practical speed.
    {"libsvtav1", "preset=8", "", true},
}};

constexpr int32_t PicturesFollowTheSource = 0;   // video sync method
constexpr std::string_view EightBitPictures = "yuv420p";
constexpr std::string_view TenBitPictures = "yuv420p10le";

// What each container adds: MP4 files put their index in front, so they play while they
// download; Matroska holds every kind of subtitle, so subtitles are copied as they are;
// MP4 and WebM get their own text subtitles (mov_text, named here as the MP4 muxer has
// no subtitle codec of its own; WebVTT, WebM's own), which the engine makes from text
// subtitles, leaving picture subtitles out with a notice. The video containers
// keep every audio and subtitle track, the chapters and the file's tags; the audio
// files keep one track.
struct TContainerRecipe {
    std::string_view Extension;
    std::string_view Options;
    bool KeepsAllTracks;
};

constexpr std::array<TContainerRecipe, 4> ContainerRecipes{{
    {"MP4", "movflags=+faststart\nscodec=mov_text", true},
    {"M4A", "movflags=+faststart", false},
    {"MKV", "scodec=copy", true},
    {"WEBM", "", true},
}};

// The file's tags (title, artist, album, ...) are carried over from the source.
constexpr std::string_view KeepTags = "map_meta_data=0:0";

// Frame-rate items whose decimal text stands for an exact NTSC rate; the other items
// are their number ("25 fps" -> 25/1).
struct TExactRate {
    std::string_view Item;
    TFrameRate Rate;
};

constexpr std::array<TExactRate, 3> ExactRates{{
    {"23.976 fps", {24000, 1001}},
    {"29.97 fps", {30000, 1001}},
    {"59.94 fps", {60000, 1001}},
}};

struct TChannelItem {
    std::string_view Item;
    int32_t Channels;
};

constexpr std::array<TChannelItem, 3> ChannelItems{{
    {"Stereo", 2},
    {"Mono", 1},
    {"5.1", 6},
}};

template <class Row, std::size_t N, class Key>
const Row *FindRow(const std::array<Row, N> &Rows, Key Row::*Field, std::string_view Wanted)
{
    auto found = std::find_if(Rows.begin(), Rows.end(), [&](const Row &row) { return row.*Field == Wanted; });
    return found == Rows.end() ? nullptr : &*found;
}

void AddLines(std::string &Text, std::string_view Lines)
{
    if (Lines.empty())
        return;
    if (!Text.empty())
        Text += '\n';
    Text.append(Lines);
}

TFrameRate FrameRateOf(std::string_view Item)
{
    if (Item == choices::Original)
        return TFrameRate{};
    if (const TExactRate *exact = FindRow(ExactRates, &TExactRate::Item, Item))
        return exact->Rate;
    const std::string_view number = TextPrefix(Item);
    TFrameRate rate;
    if (!number.empty() && !ReadFrameRate(number, rate))
        throw TProfileOptionError("Incorrect frame rate");
    return rate;
}

// The size to ask for: a box item fits the picture inside its box; "Original" keeps
// the source's size, except that odd sides become even (4:2:0 pictures need even
// sides). Empty when the source size is not known: the engine then keeps it.
TFrameSize FrameSizeOf(std::string_view Item, const TSourceFacts &Source)
{
    if (Source.Width <= 0 || Source.Height <= 0)
        return TFrameSize{};
    const TFrameDimensions source{Source.Width, Source.Height};
    TFrameDimensions size = EvenSize(source);
    if (const std::optional<TFrameDimensions> box = FrameBoxOf(Item))
        size = FitInside(source, *box);
    else if (size == source)
        return TFrameSize{};
    return TFrameSize{size.Width, size.Height};
}

void FillVideo(const TProfileChoices &Choices, const TSourceFacts &Source, TOutputOptions &Options)
{
    Options.VideoCodec = MapVideoCodec(Choices.ComboVideoCodec.Text());
    if (Options.VideoCodec.empty() || Options.VideoCodec == Copy) {
        Options.FrameRate = TFrameRate{};
        Options.FrameAspectRatio = TAspectRatio{};
        return;
    }
    Options.FrameSize = FrameSizeOf(Choices.ComboVideoSize.Text(), Source);
    Options.FrameRate = FrameRateOf(Choices.ComboVideoFramerate.Text());
    // The source's own rate: every picture keeps its time, none is repeated or dropped
    // to force a constant rate (sources of variable rate stay variable).
    if (!Options.FrameRate.IsSet())
        Options.VideoSyncMethod = PicturesFollowTheSource;
    // "Original" aspect: the engine keeps the source's display shape, pixel aspect included.
    if (Choices.ComboAspectRatio.ItemIndex == 0)
        Options.FrameAspectRatio = TAspectRatio{};

    const TVideoRecipe *recipe = FindRow(VideoRecipes, &TVideoRecipe::Encoder, Options.VideoCodec);
    const bool highDepth = recipe && recipe->KeepsHighBitDepth && Source.BitDepth > 8;
    std::string lines = "pix_fmt=" + std::string(highDepth ? TenBitPictures : EightBitPictures);
    // The item's text is kept while its leading number is read from it.
    const std::string qualityItem = Choices.ComboVideoBitrate.Text();
    const std::string_view quality = TextPrefix(qualityItem);
    if (!quality.empty())
        Options.VideoQuality = ParseListInteger(quality);
    if (recipe) {
        AddLines(lines, recipe->Options);
        Options.VideoTag = recipe->Tag;
    }
    AddLines(Options.ExtraOptions, lines);
}

void FillAudio(const TProfileChoices &Choices, TOutputOptions &Options)
{
    Options.AudioCodec = MapAudioCodec(Choices.ComboAudioCodec.Text());
    if (Options.AudioCodec == Copy) {
        Options.AudioVolume = -1;   // copied samples cannot change level
        return;
    }
    // At 100% the samples stay exactly as decoded, so lossless outputs stay lossless.
    if (Options.AudioVolume == VolumeSteps()[DefaultVolumePosition].Value)
        Options.AudioVolume = -1;
    const std::string bitrate = Choices.ComboAudioBitrate.Text();
    if (!bitrate.empty())
        Options.AudioBitrate = KilobitsValue(bitrate);
    const std::string rate = Choices.ComboSamplingRate.Text();
    if (!rate.empty() && rate != choices::Original)
        Options.AudioSampleRate = SampleRateValue(rate);
    if (const TChannelItem *channels = FindRow(ChannelItems, &TChannelItem::Item, Choices.ComboAudioChannels.Text()))
        Options.AudioChannels = channels->Channels;
}

} // namespace

void BuildModernOptions(const TProfileChoices &Choices, const TSourceFacts &Source, TOutputOptions &Options)
{
    const std::string profile = Choices.ComboOutputFormat.Text();
    if (IsAudioOnlyProfile(profile)) {
        Options.DisableVideo = true;
        Options.FrameRate = TFrameRate{};
        Options.FrameAspectRatio = TAspectRatio{};
    } else {
        FillVideo(Choices, Source, Options);
    }
    FillAudio(Choices, Options);
    if (const TContainerRecipe *container =
            FindRow(ContainerRecipes, &TContainerRecipe::Extension, Choices.OutputExtension)) {
        AddLines(Options.ExtraOptions, container->Options);
        Options.KeepAllTracks = container->KeepsAllTracks;
    }
    AddLines(Options.ExtraOptions, KeepTags);
}
