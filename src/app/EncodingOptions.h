// Turning the choice lists into a task's output options, and the volume setting.
//
// The queue resets its output record, sets the frame rate, and calls FillProfileOptions,
// which runs the option step of the selected profile: one of three builders. The
// builders read only the selected texts of the lists (empty when a list is empty) and
// OutputExtension; a field a builder leaves alone keeps its reset value, which the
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

// A bit-rate or sample-rate text whose number cannot be read. The queue marks that file
// as failed.
class TProfileOptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The part of a list text before its first blank; empty when the text has no blank.
std::string_view TextPrefix(std::string_view Text);

// Plain decimal integer; anything else (or a value outside 32 bits) raises
// TProfileOptionError with the text in its message.
int32_t ParseListInteger(std::string_view Text);

// "512 Kbps" -> 512000, "384  Kbps" -> 384000, "" -> 0: the number before the first
// blank, in kbit/s, as bit/s. A number beyond 32 bits in bit/s raises TProfileOptionError.
int32_t KilobitsValue(std::string_view Text);
// The common builder's audio rate: kbit/s when the text says "Kbps", else bit/s
// ("7400 bps" -> 7400).
int32_t AudioBitrateValue(std::string_view Text);
// "44100 Hz" -> 44100, "8000  bps" -> 8000.
int32_t SampleRateValue(std::string_view Text);

// List codec names to encoder names: "h264" -> "libx264", "mp3" -> "libmp3lame",
// "hevc" -> "libx265", "opus" -> "libopus", ...; other names ("flac", "copy") pass
// lower-cased. The engine resolves encoder names the libraries no
// longer have ("libfaac", "libamr_nb") through its own aliases.
std::string MapVideoCodec(std::string_view Text);
std::string MapAudioCodec(std::string_view Text);

// "352 x 288 (CIF)" -> 352 x 288: the part before the first '(' without any blanks;
// "" -> not set. Any other text raises TProfileOptionError("Incorrect frame size").
TFrameSize ParseFrameSize(std::string_view Text);

// True for the frame-size items that mean "keep the source size": "Original Video Size"
// and the players' "Auto". Both leave FrameSize empty, so the engine keeps the source
// size (the engine accepts no "Auto" frame size).
bool KeepsSourceSize(std::string_view Text);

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
