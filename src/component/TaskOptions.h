// The two plain records that describe one conversion task to the component:
// TInputOptions for the source, TOutputOptions for the result.
//
// Both are value records: the component copies them into its task and keeps no
// reference to the caller's record. A field at its default value counts as "not set"
// and is not handed to the engine (numbers -1, or 0 where noted; texts empty).
//
// This header needs no engine header but the library-free TrackChoice.h (the typed
// track choice the engine maps streams by): ReadOptionText is a template over anything
// that has ParseOptions(name, value), which the engine has and a test recorder can have too.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TrackChoice.h"

// Text held in a fixed array of N characters: the text is everything up to the first
// zero character (or all N characters). Assigning a longer text keeps its first N
// characters; the rest of the array is zero-filled.
template <std::size_t N>
struct TFixedText {
    std::array<char, N> Chars{};

    TFixedText() = default;
    TFixedText(std::string_view Text) { Assign(Text); }
    TFixedText &operator=(std::string_view Text)
    {
        Assign(Text);
        return *this;
    }

    void Assign(std::string_view Text)
    {
        Chars.fill('\0');
        std::memcpy(Chars.data(), Text.data(), Text.size() < N ? Text.size() : N);
    }
    std::string Text() const
    {
        const void *zero = std::memchr(Chars.data(), '\0', N);
        std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char *>(zero) - Chars.data()) : N;
        return std::string(Chars.data(), length);
    }
    bool Empty() const { return Chars[0] == '\0'; }
    static constexpr std::size_t Capacity() { return N; }
};

// A colour as the window toolkit of the original program stored it: 0x00BBGGRR, red in
// the low byte. A value whose top byte is 0xFF refers to a system colour.
using TColorValue = uint32_t;

// Date-time as days since 1899-12-30 (local time), fraction = time of day.
using TDateTime = double;

// A picture size in pixels. {0, 0} is "not set": the engine keeps the source's size. A
// size with a side not above 0 is refused by the engine ("Incorrect frame size").
struct TFrameSize {
    int32_t Width = 0;
    int32_t Height = 0;
    bool IsSet() const { return Width != 0 || Height != 0; }
    friend bool operator==(const TFrameSize &, const TFrameSize &) = default;
};

// A frame rate as the fraction Num / Den pictures a second (30000/1001 for NTSC). {0, 0}
// is "not set": the engine keeps the source's rate. A rate with a part not above 0 is
// refused by the engine ("Incorrect frame rate").
struct TFrameRate {
    int32_t Num = 0;
    int32_t Den = 0;
    bool IsSet() const { return Num != 0 || Den != 0; }
    friend bool operator==(const TFrameRate &, const TFrameRate &) = default;
};

// A display shape as the fraction Num:Den (4:3, 16:9, or a picture's own width:height).
// {0, 0} is "not set": the engine keeps the source's shape. A part not above 0 is refused
// by the engine ("Incorrect aspect ratio specification.").
struct TAspectRatio {
    int32_t Num = 0;
    int32_t Den = 0;
    bool IsSet() const { return Num != 0 || Den != 0; }
    friend bool operator==(const TAspectRatio &, const TAspectRatio &) = default;
};

// The text edges of the two: what lists, files and people write.
// "640x480" (blanks around the numbers allowed); false unless two positive numbers.
bool ReadFrameSize(std::string_view Text, TFrameSize &Size);
// "25", "29.97" (an exact decimal: 2997/100, as the libraries read it), "30000/1001";
// reduced to lowest terms; false unless a positive rate that fits.
bool ReadFrameRate(std::string_view Text, TFrameRate &Rate);
// "640x480" and "30000/1001" ("25" for a whole rate); empty when not set.
std::string FrameSizeText(const TFrameSize &Size);
std::string FrameRateText(const TFrameRate &Rate);

struct TInputOptions {
    std::string FileName;          // filled in by the component when empty
    std::string FileFormat;        // forced container format
    int32_t StartTime = -1;        // ms offset into the input
    int32_t ProgramID = -1;        // program of a multi-program input
    // Threads of each decoder and encoder of the task: 0 lets the libraries choose per
    // codec, 1..64 is the count. Given with the input because the decoders are made when
    // the input opens; the encoders take the same count.
    int32_t CodecThreads = -1;
    std::string ExtraOptions;      // option text, lines name=value, applied first
};

struct TOutputOptions {
    std::string FileName;                  // filled in by the component when empty
    std::string FileFormat;                // output container format
    int32_t PacketSize = -1;
    int32_t MuxRate = -1;
    float MuxDelay = -1.0f;                // seconds
    float MuxPreload = -1.0f;              // seconds
    std::string AudioCodec;
    bool DisableAudio = false;
    int32_t AudioVolume = -1;              // 256 leaves the level unchanged
    int32_t AudioChannels = -1;
    int32_t AudioSampleRate = -1;          // Hz
    int32_t AudioBitrate = -1;             // bit/s
    int32_t AudioBitrateTolerance = -1;
    std::string AudioLanguage;
    int32_t AudioSyncMethod = 0;
    std::string AudioTag;                  // exactly four characters when set
    std::string VideoCodec;
    bool DisableVideo = false;
    TFrameRate FrameRate;
    TFrameSize FrameSize;
    TAspectRatio FrameAspectRatio;
    int32_t CropTop = -1;
    int32_t CropBottom = -1;
    int32_t CropLeft = -1;
    int32_t CropRight = -1;
    int32_t PadTop = -1;
    int32_t PadBottom = -1;
    int32_t PadLeft = -1;
    int32_t PadRight = -1;
    TColorValue PadColor = 0;              // black
    int32_t GroupOfPictures = -1;
    int32_t VideoBitrate = -1;             // bit/s
    // The encoder's constant-quality value (its "crf": lower is a better picture), for
    // encoders that code to a quality rather than a bit rate; -1 = not set.
    int32_t VideoQuality = -1;
    int32_t VideoMaxRate = -1;             // bit/s
    int32_t VideoMinRate = -1;             // bit/s
    int32_t VideoBitrateTolerance = -1;
    int32_t VideoBufSize = -1;
    int32_t VideoSyncMethod = -1;
    std::string VideoTag;
    bool DisableSubtitle = false;
    bool KeepAllTracks = false;            // every audio and subtitle track, chapters and file tags
    std::string SubtitleLanguage;
    // The source's audio and subtitle tracks the output takes (Source: the profile's
    // own way), and the subtitle track drawn onto the pictures (none: nothing drawn).
    TTrackChoice AudioTracks;
    TTrackChoice SubtitleTracks;
    std::optional<TTrackPick> BurnSubtitle;
    bool CopyTimestamps = false;
    int32_t RecordingTime = -1;            // ms
    TDateTime Timestamp = -1.0;            // 0.0 = now, negative = not set
    int32_t Year = -1;
    int32_t Track = -1;
    TFixedText<512> Title;
    TFixedText<512> Author;
    TFixedText<512> Copyright;
    TFixedText<512> Comment;
    TFixedText<512> Album;
    TFixedText<32> Genre;
    int32_t Target = 0;                    // 0 none, 1 vcd, 2 svcd, 3 dvd
    int32_t NormType = 0;                  // 0 auto, 1 PAL, 2 NTSC
    int32_t NormDefault = 1;               // when auto cannot decide: 1 PAL, else NTSC
    bool CustomHook = false;               // every output picture to the custom-hook event
    bool BeforeHook = false;               // ask the before-hook event per picture
    std::string VideoHookRanges;           // "start-end, ..." in ms, for hook modules
    std::string ExtraOptions;              // option text, lines name=value, applied first
};

void ResetInputOptions(TInputOptions &Options);
void ResetOutputOptions(TOutputOptions &Options);

// One name=value pair of an option text, in the order of the text.
using TOptionPair = std::pair<std::string, std::string>;

// Splits an option text into its pairs. Characters 0..32 are stripped from both ends of
// the whole text only; names and values keep their blanks, so "vcodec = mpeg4" has the
// name "vcodec " (which no option has). A line without '=' is a name with an empty value.
// CR LF, CR and LF all end a line; an empty line inside the text is an empty name.
std::vector<TOptionPair> SplitOptionText(std::string_view Text);

// Applies an option text to an engine, one ParseOptions call per line, in order. Any
// exception ParseOptions raises leaves the later lines unapplied.
template <class Engine>
void ReadOptionText(Engine &Target, std::string_view Text)
{
    for (const auto &[name, value] : SplitOptionText(Text))
        Target.ParseOptions(name, value);
}
