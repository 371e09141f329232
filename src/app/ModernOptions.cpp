// The option step of today's formats, read from the selected items' values. Each
// "Original" item leaves its field unset, so that the engine keeps the source's size,
// frame rate, sample rate or channels; the video quality item is the encoder's
// constant-quality value (VideoQuality); the named settings of an encoder or muxer
// (pixel format, the encoder's own switches, the muxer's flags) go to the engine as
// option lines, by the libraries' own names, and reach the real context there.
#include <algorithm>
#include <array>

#include "ChoiceValue.h"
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

// The size to ask for: a box item fits the picture inside its box; "Original" keeps
// the source's size, except that odd sides become even (4:2:0 pictures need even
// sides). Empty when the source size is not known: the engine then keeps it.
TFrameSize FrameSizeOf(const TChoiceList &Sizes, const TSourceFacts &Source)
{
    if (Source.Width <= 0 || Source.Height <= 0)
        return TFrameSize{};
    const TFrameDimensions source{Source.Width, Source.Height};
    TFrameDimensions size = EvenSize(source);
    if (const choices::TFrameBox *box = Sizes.ValueAs<choices::TFrameBox>())
        size = FitInside(source, TFrameDimensions{box->Width, box->Height});
    else if (size == source)
        return TFrameSize{};
    return TFrameSize{size.Width, size.Height};
}

// The chosen rate; "Original" leaves it unset, so that the source's rate stands.
TFrameRate FrameRateOf(const TChoiceList &Rates)
{
    const TFrameRate *rate = Rates.ValueAs<TFrameRate>();
    return rate ? *rate : TFrameRate{};
}

void FillVideo(const TProfileChoices &Choices, const TSourceFacts &Source, TOutputOptions &Options)
{
    Options.VideoCodec = EncoderOf(Choices.ComboVideoCodec);
    if (Options.VideoCodec.empty() || Options.VideoCodec == Copy) {
        Options.FrameRate = TFrameRate{};
        Options.FrameAspectRatio = TAspectRatio{};
        return;
    }
    Options.FrameSize = FrameSizeOf(Choices.ComboVideoSize, Source);
    Options.FrameRate = FrameRateOf(Choices.ComboVideoFramerate);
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
    if (const choices::TConstantQuality *quality = Choices.ComboVideoBitrate.ValueAs<choices::TConstantQuality>())
        Options.VideoQuality = quality->Crf;
    if (recipe) {
        AddLines(lines, recipe->Options);
        Options.VideoTag = recipe->Tag;
    }
    AddLines(Options.ExtraOptions, lines);
}

void FillAudio(const TProfileChoices &Choices, TOutputOptions &Options)
{
    Options.AudioCodec = EncoderOf(Choices.ComboAudioCodec);
    if (Options.AudioCodec == Copy) {
        Options.AudioVolume = -1;   // copied samples cannot change level
        return;
    }
    // At 100% the samples stay exactly as decoded, so lossless outputs stay lossless.
    if (Options.AudioVolume == VolumeSteps()[DefaultVolumePosition].Value)
        Options.AudioVolume = -1;
    // Lossless encoders offer no bit rate, and "Original" items leave their field unset.
    if (const choices::TBitRate *bitrate = Choices.ComboAudioBitrate.ValueAs<choices::TBitRate>())
        Options.AudioBitrate = bitrate->BitsPerSecond;
    if (const choices::TSampleRate *rate = Choices.ComboSamplingRate.ValueAs<choices::TSampleRate>())
        Options.AudioSampleRate = rate->Hertz;
    if (const choices::TChannelCount *channels = Choices.ComboAudioChannels.ValueAs<choices::TChannelCount>())
        Options.AudioChannels = channels->Channels;
}

} // namespace

void BuildModernOptions(const TProfileChoices &Choices, const TSourceFacts &Source, TOutputOptions &Options)
{
    const TheAVCodec *profile = Choices.SelectedProfile();
    if (profile && IsAudioOnlyProfile(*profile)) {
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
