// The output profiles: the 85-row profile table, its parallel quality table, the order
// of the output-format drop-down and the audio-only test.
//
// Rows 0..74 are the program's original profiles; rows 75..84, today's formats, come
// after them, in the table and in the drop-down, so that stored type ids and drop-down
// indexes keep naming the profiles they named before.
//
// Every offered profile also has a short id ("mp4-h264", "webm-vp9"): lower case, unique
// and never changed once given, so that scripts, presets, the rows of the file list and
// the lists kept of them name a profile while its display name stays a label that may be
// reworded. The window's own settings name it by its place in the drop-down, which
// never changes either.
//
// The drop-down's items carry their profile's id (OutputFormatChoiceItems), and the
// selected profile is read from the selected item's id (TProfileChoices::SelectedProfile),
// so that a reworded, translated or shared label cannot pick another row. FindProfile
// looks up by the exact display text (case and blanks count) and takes the first matching
// row: it is for the edges where a text names a profile (a kept list or queue file of
// the past that stored the display name, a name typed by a user); FindProfileById by the
// exact id. The looser spellings a user may type are ProfileNames.h's. Type ids equal row positions; the type id selects the profile's choice
// step and option step (ProfileSteps.h). Rows that the drop-down never offers are kept
// so that type ids stay positions; they have no steps and no quality rates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ChoiceValue.h"

struct TheAVCodec {
    std::string_view DisplayName;
    std::string_view Extension;    // upper case, no dot: "MP4"
    int32_t TypeId;
    std::string_view Id;           // "mp4-h264"; empty for the rows never offered
};

// Bit rates of the five quality levels "Highest" .. "Lowest" as numbers in the unit of the
// profile's rate lists: video in kbit/s (0 for audio-only profiles), audio in kbit/s, or
// bit/s for the AMR profiles. Today's video encoders are steered by a constant-quality
// value instead of a bit rate: their VideoRates hold those values. The unit of each side
// says which item value a number stands for (LevelValue), and a level selects the list
// item with that value.
enum class TLevelUnit : uint8_t { Kilobits, Bits, ConstantQuality };

struct Quality {
    std::string_view DisplayName;
    std::string_view Extension;
    std::array<int32_t, 5> VideoRates;
    std::array<int32_t, 5> AudioRates;
    int32_t TypeId;
    TLevelUnit VideoUnit = TLevelUnit::Kilobits;
    TLevelUnit AudioUnit = TLevelUnit::Kilobits;
};

// The item value a level's number stands for: a bit rate in bit/s, or a constant-quality
// value; TNoValue for a number not above 0 (no rate at that level).
choices::TValue LevelValue(int32_t Number, TLevelUnit Unit);

inline constexpr std::size_t ProfileCount = 85;
inline constexpr std::size_t OutputFormatItemCount = 59;

extern const std::array<TheAVCodec, ProfileCount> ProfileTable;
extern const std::array<Quality, ProfileCount> QualityTable;

// The separator line of the drop-down: 14 blanks and 41 hyphens.
inline constexpr std::string_view OutputFormatSeparator =
    "              -----------------------------------------";

// The 59 drop-down items in order: 53 profile names and six separators (16, 25, 30, 38,
// 47, 55). Items 0..46 are the original 43 profiles and their separators.
const std::array<std::string_view, OutputFormatItemCount> &OutputFormatItems();

// The same 59 items as the format list holds them: each profile's display name with its
// id as the value (choices::TProfileId), each separator with no value.
const std::array<choices::TItem, OutputFormatItemCount> &OutputFormatChoiceItems();

// The offered profiles (every row with an id) in the drop-down's order.
std::vector<const TheAVCodec *> OfferedProfileRows();

// True for a drop-down text that is (or begins like) a separator: it contains 14 blanks
// followed by 4 hyphens.
bool IsOutputFormatSeparator(std::string_view Text);

// The first row with exactly this display name, or nullptr: only for a text that names
// a profile (see above), never for the selected item of the format list.
const TheAVCodec *FindProfile(std::string_view DisplayName);
// The offered profile with exactly this id, or nullptr.
const TheAVCodec *FindProfileById(std::string_view Id);
// By id, or else by display name: what a row or a kept list names (lists kept before the
// ids were stored name the display name). An id and a display name never look alike.
const TheAVCodec *FindProfileByIdOrName(std::string_view IdOrDisplayName);
// The quality row of Profile (the row at the same position).
const Quality *FindQuality(const TheAVCodec &Profile);

// The id of the profile a first run of the window starts with, before any setting was
// stored ("MP4 - H.264 Video (*.mp4)").
inline constexpr std::string_view FirstRunProfileId = "mp4-h264";

// True for the eleven audio-only profiles: AAC, M4A, MP2, MP3, OGG, RA, WAV, WMA and
// today's FLAC, Opus and Apple Lossless.
bool IsAudioOnlyProfile(const TheAVCodec &Profile);
