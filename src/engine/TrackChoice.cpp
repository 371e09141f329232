/*
 * Matches a user's track choice against a source's labelled tracks, and writes tracks and picks as
 * the text of listings and refusals. A pick names a track by number or by language. Languages
 * compare through a table linking each language's two-letter code with its two three-letter ISO
 * 639 codes, and an untagged track stands as "und". MatchTracks walks every pick in order and
 * fails whole on the first that finds nothing, while MatchTrack takes only the first match.
 */
#include "TrackChoice.h"

#include <algorithm>
#include <cctype>

namespace {

// Languages whose codes differ between ISO 639-1 and the two forms of ISO 639-2, and a
// few common ones whose three-letter code is one but whose two-letter code is another.
// A language missing here still matches its own code exactly.
struct TLanguageCodes {
    const char *Two, *Bibliographic, *Terminological;
};
constexpr TLanguageCodes LanguageCodes[] = {
    {"en", "eng", "eng"}, {"de", "ger", "deu"}, {"fr", "fre", "fra"}, {"es", "spa", "spa"},
    {"it", "ita", "ita"}, {"pt", "por", "por"}, {"nl", "dut", "nld"}, {"sv", "swe", "swe"},
    {"da", "dan", "dan"}, {"no", "nor", "nor"}, {"fi", "fin", "fin"}, {"pl", "pol", "pol"},
    {"cs", "cze", "ces"}, {"sk", "slo", "slk"}, {"hu", "hun", "hun"}, {"ro", "rum", "ron"},
    {"el", "gre", "ell"}, {"tr", "tur", "tur"}, {"ru", "rus", "rus"}, {"uk", "ukr", "ukr"},
    {"ja", "jpn", "jpn"}, {"zh", "chi", "zho"}, {"ko", "kor", "kor"}, {"ar", "ara", "ara"},
    {"he", "heb", "heb"}, {"hi", "hin", "hin"}, {"fa", "per", "fas"}, {"hy", "arm", "hye"},
    {"ka", "geo", "kat"}, {"is", "ice", "isl"}, {"mk", "mac", "mkd"}, {"sq", "alb", "sqi"},
    {"eu", "baq", "eus"}, {"cy", "wel", "cym"}, {"ms", "may", "msa"}, {"my", "bur", "mya"},
    {"bo", "tib", "bod"}, {"sr", "srp", "srp"}, {"hr", "hrv", "hrv"}, {"bg", "bul", "bul"},
};

std::string Lower(std::string_view Text)
{
    std::string lower(Text);
    // Bytes pass through unsigned char so that tolower never gets a negative value from a
    // non-ASCII byte.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

const TLanguageCodes *CodesOf(const std::string &Code)
{
    // The first row holding Code in any column; a code outside the table gives null.
    for (const TLanguageCodes &codes : LanguageCodes)
        if (Code == codes.Two || Code == codes.Bibliographic || Code == codes.Terminological)
            return &codes;
    return nullptr;
}

bool Matches(const TTrackPick &Pick, const TTrackLabel &Track)
{
    // An untagged track is listed as "und" (undetermined), and so is picked by it.
    return Pick.Number > 0 ? Track.Number == Pick.Number
                           : SameLanguage(Pick.Language, Track.Language.empty() ? "und" : Track.Language);
}

std::string NoTrackProblem(const TTrackPick &Pick, const std::vector<TTrackLabel> &Tracks, std::string_view KindName,
                           std::string_view File)
{
    const std::string kind(KindName);
    // For pick 3, kind "audio" and file "a.mkv" this makes "a.mkv" has no audio track 3; its audio
    // tracks: followed by the list.
    const std::string named = Pick.Number > 0 ? kind + " track " + std::to_string(Pick.Number)
                                              : kind + " track in \"" + Pick.Language + "\"";
    return "\"" + std::string(File) + "\" has no " + named + "; its " + kind + " tracks: " + TrackListText(Tracks);
}

} // namespace

bool SameLanguage(std::string_view A, std::string_view B)
{
    const std::string a = Lower(A), b = Lower(B);
    // An empty code matches nothing, not even another empty one.
    if (a.empty() || b.empty())
        return false;
    if (a == b)
        return true;
    const TLanguageCodes *codes = CodesOf(a);
    // Both codes must find the same row: "DE" and "ger" lower to "de" and "ger", both in the
    // German row, so they match. A code missing from the table matches only by the equality above.
    return codes && codes == CodesOf(b);
}

TTrackMatch MatchTracks(const TTrackChoice &Choice, const std::vector<TTrackLabel> &Tracks, std::string_view KindName,
                        std::string_view File)
{
    TTrackMatch match;
    switch (Choice.Mode) {
    case TTrackChoiceMode::None:
        return match;
    case TTrackChoiceMode::Source:
    // Source and All give the same numbers: every track, in the source's order.
    case TTrackChoiceMode::All:
        for (const TTrackLabel &track : Tracks)
            match.Numbers.push_back(track.Number);
        return match;
    case TTrackChoiceMode::Picked:
        break;
    }
    // Picked with no picks yields no numbers and no Problem.
    for (const TTrackPick &pick : Choice.Picks) {
        bool found = false;
        for (const TTrackLabel &track : Tracks) {
            if (!Matches(pick, track))
                continue;
            found = true;
            // A track matched by several picks is listed once, where the first pick put it: picks
            // "eng" then "1" over tracks 1 eng, 2 deu, 3 eng give 1 and 3.
            if (std::find(match.Numbers.begin(), match.Numbers.end(), track.Number) == match.Numbers.end())
                match.Numbers.push_back(track.Number);
        }
        if (!found)
            return {{}, NoTrackProblem(pick, Tracks, KindName, File)};
    }
    return match;
}

TTrackMatch MatchTrack(const TTrackPick &Pick, const std::vector<TTrackLabel> &Tracks, std::string_view KindName,
                       std::string_view File)
{
    for (const TTrackLabel &track : Tracks)
        if (Matches(Pick, track))
            return {{track.Number}, {}};
    return {{}, NoTrackProblem(Pick, Tracks, KindName, File)};
}

std::string TrackLabelText(const TTrackLabel &Track)
{
    // An untagged track shows as "und", the code that Matches lets a pick use for it.
    std::string text = std::to_string(Track.Number) + " " + (Track.Language.empty() ? "und" : Track.Language);
    if (!Track.Title.empty())
        text += " \"" + Track.Title + "\"";
    text += " " + Track.Codec;
    if (Track.Channels > 0)
        text += " " + std::to_string(Track.Channels) + " ch";
    if (Track.Default)
        text += " default";
    return text;
}

std::string TrackListText(const std::vector<TTrackLabel> &Tracks)
{
    if (Tracks.empty())
        return "none";
    std::string text;
    for (const TTrackLabel &track : Tracks)
        text += (text.empty() ? "" : "; ") + TrackLabelText(track);
    return text;
}

std::string PickText(const TTrackPick &Pick)
{
    return Pick.Number > 0 ? std::to_string(Pick.Number) : Pick.Language;
}
