// The two steps of every offered profile, selected by its type id: the choice step
// (which items each choice list gets and which one is preselected) and the option step
// (which builder turns the selections into output options). Each profile family keeps
// its rows in a file of its own (Profiles*.cpp); reserved type ids have no row.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ChoiceValue.h"

struct TProfileChoices;
struct TOutputOptions;
struct TSourceFacts;

// The items a list gets (rows of ChoiceItems.h) and the item to preselect, by its exact
// text. No items: the list is emptied. An empty Default preselects the first item (codec
// lists always do).
struct TListFill {
    std::span<const choices::TItem> Items;
    std::string_view Default = {};
};

// What the choice step does to the audio-channel list. The aspect is the user's choice
// in the options dialog and no profile changes it.
enum class TChannelRule {
    Reset,        // "Stereo"
    Unchanged,    // keeps what the previous profile left
    Mono,         // "Mono"
};

// The original profiles' builders read the lists only; today's formats also fit the
// picture to the source (its size and bit depth).
using TOptionStep = void (*)(const TProfileChoices &Choices, const TSourceFacts &Source, TOutputOptions &Options);

struct TProfileStep {
    int32_t TypeId;
    TListFill VideoCodecs, FrameSizes, VideoBitrates, FrameRates;
    TListFill AudioCodecs, AudioBitrates, SampleRates;
    TChannelRule Channels;
    TOptionStep FillOptions;
    // The channel items; none: the two fixed items "Stereo" and "Mono" (choices::AudioChannels).
    TListFill ChannelChoices = {};
};

// The step row of a type id, or nullptr for a reserved (never offered) type id.
const TProfileStep *FindProfileStep(int32_t TypeId);

// Every family's rows, for checks over all offered profiles.
std::span<const std::span<const TProfileStep>> ProfileFamilies();

// The families, one per file.
std::span<const TProfileStep> MobileProfiles();         // 3GP, 3G2
std::span<const TProfileStep> AppleProfiles();          // iPod, Apple TV, iPod Touch, iPhone
std::span<const TProfileStep> AviProfiles();            // AVI, DivX, XviD
std::span<const TProfileStep> QuickTimeProfiles();      // MOV, MP4
std::span<const TProfileStep> MpegProfiles();           // MPEG-1, MPEG-2, Video CD, Super Video CD
std::span<const TProfileStep> StreamingProfiles();      // RM, WMV, ASF
std::span<const TProfileStep> FlashProfiles();          // SWF, FLV
std::span<const TProfileStep> AudioProfiles();          // the eight audio-only formats
std::span<const TProfileStep> ZuneProfiles();
std::span<const TProfileStep> PlayStationProfiles();    // PSP, PS3
std::span<const TProfileStep> PortablePlayerProfiles(); // Archos, Creative Zen Vision, iRiver
std::span<const TProfileStep> BlackBerryProfiles();
std::span<const TProfileStep> XboxProfiles();
std::span<const TProfileStep> ModernVideoProfiles();    // H.264, H.265, VP9, AV1, the two remux profiles
std::span<const TProfileStep> ModernAudioProfiles();    // FLAC, Opus, Apple Lossless
