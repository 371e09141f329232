// Which value an output stream takes for its size, aspect, pixel format, frame rate,
// channels and sample rate: what an option gave after the input stream that supplied the
// value, else that input's value, else the option as it stands (its default when never
// given). Options given before an input are hints for opening that input and then give
// way to what it holds. Opening an input records its values here and leaves the options
// alone, so the next run starts from the options as they were given.
#include <cmath>

#include "Transcoder.h"

namespace {

bool IsVideoSetting(TSourceSetting Setting)
{
    return Setting != TSourceSetting::AudioChannels && Setting != TSourceSetting::AudioSampleRate;
}

} // namespace

void TCustomTranscoder::MarkGiven(TSourceSetting Setting)
{
    GivenAt[static_cast<int>(Setting)] = ++GivenCount;
}

bool TCustomTranscoder::GivenSinceSource(TSourceSetting Setting) const
{
    const bool video = IsVideoSetting(Setting);
    if (!(video ? Source.HasVideo : Source.HasAudio))
        return true;
    return GivenAt[static_cast<int>(Setting)] > (video ? Source.VideoAt : Source.AudioAt);
}

TOutputPictureValues TCustomTranscoder::OutputPictureValues() const
{
    TOutputPictureValues values;
    const bool givenSize = GivenSinceSource(TSourceSetting::FrameSize);
    values.Width = givenSize ? FrameWidth : Source.Width;
    values.Height = givenSize ? FrameHeight : Source.Height;
    values.Aspect = GivenSinceSource(TSourceSetting::FrameAspect) ? FrameAspectRatio : Source.Aspect;
    const bool givenPixelFormat = GivenSinceSource(TSourceSetting::PixelFormat);
    values.PixelFormat = givenPixelFormat ? FramePixelFormat : Source.PixelFormat;
    values.PixelFormatAsked = givenPixelFormat && FramePixelFormat >= 0;
    values.FrameRate = GivenSinceSource(TSourceSetting::FrameRate) ? FrameRate : Source.FrameRate;
    return values;
}

int32_t TCustomTranscoder::OutputAudioChannels() const
{
    return GivenSinceSource(TSourceSetting::AudioChannels) ? AudioChannels : Source.Channels;
}

int32_t TCustomTranscoder::OutputSampleRate() const
{
    return GivenSinceSource(TSourceSetting::AudioSampleRate) ? AudioSampleRate : Source.SampleRate;
}

void TCustomTranscoder::TakeFrameSizeForCrop(const TOutputPictureValues &Now)
{
    FrameWidth = Now.Width;
    FrameHeight = Now.Height;
    MarkGiven(TSourceSetting::FrameSize);
}

// The display aspect comes from the stream's pixel aspect, or is the plain width over
// height when the stream has none.
void TCustomTranscoder::RecordVideoSource(const AVStream *Stream, const AVCodecParameters *Parameters)
{
    Source.HasVideo = true;
    Source.VideoAt = GivenCount;
    Source.Width = Parameters->width;
    Source.Height = Parameters->height;
    const AVRational sar =
        Parameters->sample_aspect_ratio.num ? Parameters->sample_aspect_ratio : Stream->sample_aspect_ratio;
    Source.Aspect = static_cast<float>(Parameters->width * (static_cast<double>(sar.num) / sar.den) / Parameters->height);
    if (Source.Aspect == 0.0f || std::isnan(Source.Aspect)) {
        Source.Aspect = Parameters->height > 0 ? static_cast<float>(static_cast<double>(Parameters->width) / Parameters->height)
                                               : 0.0f;
        if (Source.Aspect == 0.0f)
            throw TranscodeException("Incorrect aspect ratio specification.");
    }
    Source.PixelFormat = Parameters->format;
    Source.FrameRate = PlausibleFrameRate(Stream);
}

void TCustomTranscoder::RecordAudioSource(const AVCodecParameters *Parameters)
{
    Source.HasAudio = true;
    Source.AudioAt = GivenCount;
    Source.Channels = Parameters->ch_layout.nb_channels;
    Source.SampleRate = Parameters->sample_rate;
}
