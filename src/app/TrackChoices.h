// A file's choice of tracks: which audio and subtitle tracks its output takes and the
// subtitle track burnt into its pictures, and their texts as the command line and the
// queue file write them:
//
//   audio, subtitles   "1,3", "eng", "2,fre": numbers (1-based within the kind, as
//                      quillon-cli --probe lists them) and ISO 639 languages, in order;
//                      "all"; "none"
//   burnt subtitles    "2" or "eng": one track (a language: its first track)
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "TrackChoice.h"

struct TOutputOptions;

struct TTrackChoices {
    TTrackChoice Audio;
    TTrackChoice Subtitles;
    std::optional<TTrackPick> Burn;

    bool Given() const { return Audio.Given() || Subtitles.Given() || Burn.has_value(); }
    bool operator==(const TTrackChoices &) const = default;
};

// The choice a text names; nothing, with Problem saying why, for a text that names none
// (an empty item, a number below 1, a word that is no language code). "none" and "all"
// are lists' words: a burnt track is one pick.
std::optional<TTrackChoice> ParseTrackChoice(std::string_view Text, std::string &Problem);
std::optional<TTrackPick> ParseTrackPick(std::string_view Text, std::string &Problem);

// The texts ParseTrackChoice and ParseTrackPick read back; "" for no choice.
std::string TrackChoiceText(const TTrackChoice &Choice);

// Hands the choices to the task's output record (after the queue has filled it).
void ApplyTrackChoices(const TTrackChoices &Choices, TOutputOptions &Output);
