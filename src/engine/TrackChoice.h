// Which of a source's audio or subtitle tracks an output takes, as the user chose them:
// by number (1-based within the kind, in the source's order, as the listings number
// them) or by ISO 639 language. The choice travels as this record from the command line
// and the file list through the task options to the engine's stream mapping; text is
// only read and written at those edges (src/app/TrackChoices.h).
//
// This header needs no library header: the component's task options include it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One track named by number, or every track of one language.
struct TTrackPick {
    int Number = 0;           // 1-based within the kind; 0: the pick is by Language
    std::string Language;     // "eng", "de", "fre"...; used when Number is 0

    bool operator==(const TTrackPick &) const = default;
};

enum class TTrackChoiceMode {
    Source,   // no choice: the profile's own behaviour (every track, or the first)
    None,     // no track of the kind
    All,      // every track of the kind
    Picked,   // the tracks Picks names, in their order
};

struct TTrackChoice {
    TTrackChoiceMode Mode = TTrackChoiceMode::Source;
    std::vector<TTrackPick> Picks;

    bool Given() const { return Mode != TTrackChoiceMode::Source; }
    bool operator==(const TTrackChoice &) const = default;
};

// What the listings and the refusals say about one track of a source.
struct TTrackLabel {
    int Number = 0;           // 1-based within its kind
    std::string Language;     // the container's language tag; empty: none
    std::string Title;
    std::string Codec;        // the codec's short name
    int Channels = 0;         // audio only
    bool Default = false;     // the source marks it as the one to play
    bool Bitmap = false;      // subtitles drawn as pictures (DVD, PGS) rather than text

    bool operator==(const TTrackLabel &) const = default;
};

// Whether two ISO 639 codes name the same language: case is ignored, and the two-letter
// code (639-1) and the bibliographic and terminological three-letter codes (639-2/B,
// 639-2/T) of a language stand for each other ("de", "ger", "deu").
bool SameLanguage(std::string_view A, std::string_view B);

// The numbers of the tracks Choice takes from Tracks, in the choice's order and each
// once (a language takes its tracks in the source's order). Source and All give every
// track, None none. A pick that matches no track gives no numbers and Problem says so,
// naming File and the tracks it has.
struct TTrackMatch {
    std::vector<int> Numbers;
    std::string Problem;
};
TTrackMatch MatchTracks(const TTrackChoice &Choice, const std::vector<TTrackLabel> &Tracks, std::string_view KindName,
                        std::string_view File);
// The one track Pick names (a language: its first track), or Problem.
TTrackMatch MatchTrack(const TTrackPick &Pick, const std::vector<TTrackLabel> &Tracks, std::string_view KindName,
                       std::string_view File);

// "2 deu \"Deutsch\" ac3 6 ch default": a track as the listings show it.
std::string TrackLabelText(const TTrackLabel &Track);
// "1 eng aac 2 ch default; 2 deu ac3 6 ch", or "none".
std::string TrackListText(const std::vector<TTrackLabel> &Tracks);
// "3", "eng".
std::string PickText(const TTrackPick &Pick);
