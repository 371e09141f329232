// What the opened inputs say about their pictures and sound, kept apart from the options.
// An output stream takes a value from here wherever no option gave it after the input
// that supplied it; SourceValues.cpp holds that rule.
#pragma once

#include <cstdint>

#include "MediaApi.h"

// The settings an output can take from its source. Each option that sets one of them
// records when it was given (TranscoderSettings::GivenAt).
enum class TSourceSetting { FrameSize, FrameAspect, PixelFormat, FrameRate, AudioChannels, AudioSampleRate, Count };
constexpr int SourceSettingCount = static_cast<int>(TSourceSetting::Count);

// The last opened video and audio input streams' values, dropped with the inputs.
struct TSourceValues {
    // The count of source settings given so far (TranscoderSettings::GivenCount) when
    // the video or audio values were recorded: an option given later wins over them.
    uint64_t VideoAt = 0, AudioAt = 0;
    bool HasVideo = false, HasAudio = false;
    int32_t Width = 0, Height = 0;            // as shown: a turned source has its sides swapped
    float Aspect = 0.0f;                      // display aspect ratio
    int32_t PixelFormat = -1;                 // AV_PIX_FMT_NONE
    AVRational FrameRate = {0, 0};            // none when the stream's own was implausible
    int32_t Channels = 0, SampleRate = 0;
};

// The picture values an output video stream starts from.
struct TOutputPictureValues {
    int32_t Width = 0, Height = 0;
    float Aspect = 0.0f;
    int32_t PixelFormat = -1;
    bool PixelFormatAsked = false;            // pix_fmt asked for it, rather than the source
    AVRational FrameRate = {0, 0};
};
