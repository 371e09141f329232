// Turning the choice lists into a task's output options, and the volume setting.
//
// The queue resets its output record, sets the frame rate, and calls FillProfileOptions,
// which runs the option step of the selected profile: one of three builders. The
// builders read only the selected values of the lists (ChoiceValue.h; none when a list
// is empty), the selected profile (the row its item's id names) and OutputExtension,
// never an item's text; a field a builder leaves alone keeps its reset value, which the
// component treats as not set.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "TaskOptions.h"

struct TProfileChoices;
struct TOutputOptions;

// What the queue knows of a source from its probe, for the option steps that fit the
// output to it.
struct TSourceFacts {
    int32_t Width = 0, Height = 0;   // picture size; 0: no video, or not known
    int32_t BitDepth = 0;            // bits per luma sample; 0: not known
};

// A list the builder needs a value of (the sample rate, an audio bit rate) has nothing
// selected. The queue marks that file as failed.
class TProfileOptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TChoiceList;

// The encoder the selected codec item stands for ("H264" -> "libx264", "mp3" ->
// "libmp3lame", "copy" -> "copy"); empty when nothing is selected.
std::string EncoderOf(const TChoiceList &Codecs);

// The selected bit rate in bit/s ("384  Kbps" -> 384000, "7400 bps" -> 7400); 0 when
// nothing is selected (an audio profile's emptied video list).
int32_t BitRateOf(const TChoiceList &Rates);

void BuildCommonOptions(const TProfileChoices &Choices, TOutputOptions &Options);
// The players' builder: fixed AAC audio, the list's size, and the channel choice.
void BuildDeviceOptions(const TProfileChoices &Choices, TOutputOptions &Options);
void Build3GPOptions(const TProfileChoices &Choices, TOutputOptions &Options);
// The same builders as option steps: they read the lists only, never the source.
void BuildCommonOptions(const TProfileChoices &Choices, const TSourceFacts &Source, TOutputOptions &Options);
void BuildDeviceOptions(const TProfileChoices &Choices, const TSourceFacts &Source, TOutputOptions &Options);
void Build3GPOptions(const TProfileChoices &Choices, const TSourceFacts &Source, TOutputOptions &Options);

// Today's formats (ModernOptions.cpp): constant-quality video, the picture fitted to the
// source, "Original" items left unset so that the source's value stands, stream copy.
// It runs after the queue has set the frame rate, volume and aspect, and replaces what
// these profiles treat otherwise.
void BuildModernOptions(const TProfileChoices &Choices, const TSourceFacts &Source, TOutputOptions &Options);

// Runs the option step of the profile named by the output-format text; a text that
// names no offered profile leaves Options as it was. May raise TProfileOptionError.
void FillProfileOptions(const TProfileChoices &Choices, TOutputOptions &Options, const TSourceFacts &Source = {});

// The volume track bar: positions 0..10, label and the engine's volume value (256 would
// leave the level unchanged; the program's own table gives 255 at 100%).
struct TVolumeStep {
    std::string_view Label;
    int32_t Value;
};
inline constexpr int VolumePositionCount = 11;
inline constexpr int DefaultVolumePosition = 5;
const std::array<TVolumeStep, VolumePositionCount> &VolumeSteps();

struct TVolumeSetting {
    int Position = DefaultVolumePosition;
    std::string LabelVolume = "100%";
    int32_t OutputVolume = 255;

    // The track bar moved; a position outside 0..10 is clamped to the range.
    void TrackBar1Change(int NewPosition);
};
