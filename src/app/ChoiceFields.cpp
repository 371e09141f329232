/*
 * Holds the one table of the choice lists, in the order they are applied: the two quality levels
 * first, then the single lists, with the letter box last as the only entry not on the command
 * line. ChoiceFields hands out the whole table as a view, and FindChoiceField looks up one entry
 * by its key. Both point into the same static array, so what they return stays valid while the
 * program runs.
 */
#include "ChoiceFields.h"

#include <QtGlobal>  // QT_TRANSLATE_NOOP

#include <array>

namespace {

using C = TProfileChoices;
using P = TProfileControl;

// The letter box is the Additional Options' zoom choice: kept in presets, not a flag.
const std::array<TChoiceField, 12> Fields{{
    {"video-quality", &C::ComboVideoQuality, QT_TRANSLATE_NOOP("ChoiceFields", "video quality levels"), true, P::VideoQuality, false, true},
    {"audio-quality", &C::ComboAudioQuality, QT_TRANSLATE_NOOP("ChoiceFields", "audio quality levels"), true, P::AudioQuality, false, true},
    {"video-codec", &C::ComboVideoCodec, QT_TRANSLATE_NOOP("ChoiceFields", "video codecs"), false, P::VideoCodec, false, true},
    {"size", &C::ComboVideoSize, QT_TRANSLATE_NOOP("ChoiceFields", "frame sizes"), false, P::FrameSize, false, true},
    {"video-bitrate", &C::ComboVideoBitrate, QT_TRANSLATE_NOOP("ChoiceFields", "video bit rates"), false, P::VideoBitrate, true, true},
    {"frame-rate", &C::ComboVideoFramerate, QT_TRANSLATE_NOOP("ChoiceFields", "frame rates"), false, P::FrameRate, false, true},
    {"audio-codec", &C::ComboAudioCodec, QT_TRANSLATE_NOOP("ChoiceFields", "audio codecs"), false, P::AudioCodec, false, true},
    {"audio-bitrate", &C::ComboAudioBitrate, QT_TRANSLATE_NOOP("ChoiceFields", "audio bit rates"), false, P::AudioBitrate, true, true},
    {"sample-rate", &C::ComboSamplingRate, QT_TRANSLATE_NOOP("ChoiceFields", "sample rates"), false, P::SampleRate, false, true},
    {"channels", &C::ComboAudioChannels, QT_TRANSLATE_NOOP("ChoiceFields", "channel choices"), false, P::Channels, false, true},
    {"aspect", &C::ComboAspectRatio, QT_TRANSLATE_NOOP("ChoiceFields", "aspect choices"), false, P::Aspect, false, true},
    {"letter-box", &C::ComboLetterBox, QT_TRANSLATE_NOOP("ChoiceFields", "letter box choices"), false, P::FrameSize, false, false},
}};

} // namespace

std::span<const TChoiceField> ChoiceFields()
{
    // The span covers all 12 entries in table order, and callers that apply choices rely on that
    // order.
    return Fields;
}

const TChoiceField *FindChoiceField(std::string_view Key)
{
    // The key must match exactly, case included, so "--size" or "Size" finds nothing and the
    // result is nullptr.
    for (const TChoiceField &field : Fields)
        if (field.Key == Key)
            return &field;
    return nullptr;
}
