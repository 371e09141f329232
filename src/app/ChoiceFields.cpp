#include "ChoiceFields.h"

#include <array>

namespace {

using C = TProfileChoices;
using P = TProfileControl;

// The letter box is the Additional Options' zoom choice: kept in presets, not a flag.
const std::array<TChoiceField, 12> Fields{{
    {"video-quality", &C::ComboVideoQuality, "video quality levels", true, P::VideoQuality, false, true},
    {"audio-quality", &C::ComboAudioQuality, "audio quality levels", true, P::AudioQuality, false, true},
    {"video-codec", &C::ComboVideoCodec, "video codecs", false, P::VideoCodec, false, true},
    {"size", &C::ComboVideoSize, "frame sizes", false, P::FrameSize, false, true},
    {"video-bitrate", &C::ComboVideoBitrate, "video bit rates", false, P::VideoBitrate, true, true},
    {"frame-rate", &C::ComboVideoFramerate, "frame rates", false, P::FrameRate, false, true},
    {"audio-codec", &C::ComboAudioCodec, "audio codecs", false, P::AudioCodec, false, true},
    {"audio-bitrate", &C::ComboAudioBitrate, "audio bit rates", false, P::AudioBitrate, true, true},
    {"sample-rate", &C::ComboSamplingRate, "sample rates", false, P::SampleRate, false, true},
    {"channels", &C::ComboAudioChannels, "channel choices", false, P::Channels, false, true},
    {"aspect", &C::ComboAspectRatio, "aspect choices", false, P::Aspect, false, true},
    {"letter-box", &C::ComboLetterBox, "letter box choices", false, P::FrameSize, false, false},
}};

} // namespace

std::span<const TChoiceField> ChoiceFields()
{
    return Fields;
}

const TChoiceField *FindChoiceField(std::string_view Key)
{
    for (const TChoiceField &field : Fields)
        if (field.Key == Key)
            return &field;
    return nullptr;
}
