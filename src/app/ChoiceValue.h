// What a choice-list item stands for, as a value of its own type. The lists show texts
// ("384  Kbps", "320 x 240 (VGA)", "29.97 fps"), but the code that builds a task's
// options reads these values, never the texts: a text is only what the window shows and
// what a script or preset names an item by. Each item row of ChoiceItems.h writes its
// value beside its text, so a reworded or misspelt text cannot turn into another number.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

#include "TaskOptions.h"

namespace choices {

// "Original": the source's own value (its size, frame rate, sample rate or channels).
struct TSourceValue {
    friend bool operator==(const TSourceValue &, const TSourceValue &) = default;
};

// "Auto": the player's frame size "Auto" keeps the source's size like "Original Video
// Size"; the frame rate "Auto" is the queue's default rate (DefaultFrameRate).
struct TAutoValue {
    friend bool operator==(const TAutoValue &, const TAutoValue &) = default;
};

// A video or audio bit rate in bit/s ("384 Kbps" is 384000, the AMR "7400 bps" is 7400).
struct TBitRate {
    int32_t BitsPerSecond = 0;
    friend bool operator==(const TBitRate &, const TBitRate &) = default;
};

// An encoder's constant-quality value, its "crf" (lower is a better picture): today's
// video encoders are steered by it instead of a bit rate.
struct TConstantQuality {
    int32_t Crf = 0;
    friend bool operator==(const TConstantQuality &, const TConstantQuality &) = default;
};

// A box the picture is fitted into with its own shape ("1080p" is 1920 x 1080; see
// FrameFit.h), as opposed to a fixed size (TFrameSize) the picture is scaled to.
struct TFrameBox {
    int32_t Width = 0, Height = 0;
    friend bool operator==(const TFrameBox &, const TFrameBox &) = default;
};

struct TSampleRate {
    int32_t Hertz = 0;
    friend bool operator==(const TSampleRate &, const TSampleRate &) = default;
};

struct TChannelCount {
    int32_t Channels = 0;
    friend bool operator==(const TChannelCount &, const TChannelCount &) = default;
};

// A codec item as the encoder the engine is asked for ("H264" is "libx264"; "copy"
// takes the stream over as it is).
struct TEncoder {
    std::string_view Name;
    friend bool operator==(const TEncoder &, const TEncoder &) = default;
};

// An output profile by its id ("mp4-h264", ProfileTable.h). The format list shows each
// profile's display name, but a display name is only a label: it may be reworded or
// translated, and two rows may read alike. The id names one row for good, so the code
// that builds a task finds the selected profile through it, never through the text.
struct TProfileId {
    std::string_view Id;
    friend bool operator==(const TProfileId &, const TProfileId &) = default;
};

// No value: the lists whose items are chosen by their place (quality levels, aspect,
// letter box), the format list's separators, and a list with nothing selected.
using TNoValue = std::monostate;

using TValue = std::variant<TNoValue, TSourceValue, TAutoValue, TBitRate, TConstantQuality, TFrameSize, TFrameBox,
                            TFrameRate, TSampleRate, TChannelCount, TEncoder, TProfileId>;

// One item: the text the list shows (exact, blanks included) and what it stands for.
struct TItem {
    std::string_view Text;
    TValue Value;
};

// Short spellings for the item rows, so that each value reads in the unit its text shows.
constexpr TValue Kbps(int32_t Kilobits) { return TBitRate{Kilobits * 1000}; }
constexpr TValue Bps(int32_t Bits) { return TBitRate{Bits}; }
constexpr TValue Crf(int32_t Value) { return TConstantQuality{Value}; }
constexpr TValue Size(int32_t Width, int32_t Height) { return TFrameSize{Width, Height}; }
constexpr TValue Box(int32_t Width, int32_t Height) { return TFrameBox{Width, Height}; }
constexpr TValue Fps(int32_t Num, int32_t Den = 1) { return TFrameRate{Num, Den}; }
constexpr TValue Hz(int32_t Hertz) { return TSampleRate{Hertz}; }
constexpr TValue Channels(int32_t Count) { return TChannelCount{Count}; }
constexpr TValue Encoder(std::string_view Name) { return TEncoder{Name}; }
inline constexpr TValue FromSource = TSourceValue{};
inline constexpr TValue Auto = TAutoValue{};

} // namespace choices
