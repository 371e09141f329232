// The track choices' texts (command line, queue file) and their matching against a
// source's tracks: numbers and languages in order and each once, the ISO 639 codes of a
// language standing for each other, refusals that name the file and its tracks; and the
// row keeps its own trim and tracks when the panel's profile changes.
#include <gtest/gtest.h>

#include "FileRowSettings.h"
#include "TrackChoices.h"

namespace {

struct TextCase {
    const char *Text;
    bool Valid;
    // Written is only compared for valid texts; it is the normal form: trimmed, lower-case, no
    // blanks around commas.
    const char *Written;   // what TrackChoiceText writes back
};

// Refused: empty text, a trailing comma, track 0 or a negative number, a full language name, a
// mixed token, another separator, and a number too large to read.
const TextCase TextCases[] = {
    {"1,3", true, "1,3"},       {" 2 , eng ", true, "2,eng"}, {"ENG", true, "eng"}, {"none", true, "none"},
    {"All", true, "all"},       {"de,fre,3", true, "de,fre,3"},
    {"", false, ""},            {"1,", false, ""},            {"0", false, ""},      {"-1", false, ""},
    {"english", false, ""},     {"e1", false, ""},            {"1;2", false, ""},    {"99999999999", false, ""},
};

TEST(TrackChoiceText, ReadsNumbersLanguagesAllAndNoneAndWritesThemBack)
{
    for (const TextCase &c : TextCases) {
        std::string problem;
        const std::optional<TTrackChoice> choice = ParseTrackChoice(c.Text, problem);
        EXPECT_EQ(choice.has_value(), c.Valid) << c.Text;
        if (!choice) {
            EXPECT_FALSE(problem.empty()) << c.Text;
            continue;
        }
        EXPECT_EQ(TrackChoiceText(*choice), c.Written) << c.Text;
        std::string again;
        // Parsing the written text again must give the same choice, so the written form carries
        // everything a choice holds.
        EXPECT_TRUE(ParseTrackChoice(TrackChoiceText(*choice), again) == choice) << c.Text;
    }
    std::string problem;
    // ParseTrackPick takes exactly one track, so "all" and lists are refused while a lone number
    // is read.
    EXPECT_FALSE(ParseTrackPick("all", problem)) << "a burnt track is one track";
    EXPECT_FALSE(ParseTrackPick("1,2", problem));
    EXPECT_EQ(ParseTrackPick("2", problem)->Number, 2);
}

TEST(TrackLanguages, TheCodesOfALanguageStandForEachOther)
{
    EXPECT_TRUE(SameLanguage("ger", "deu"));
    EXPECT_TRUE(SameLanguage("de", "DEU"));
    EXPECT_TRUE(SameLanguage("fre", "fr"));
    EXPECT_TRUE(SameLanguage("tlh", "tlh")) << "a code the table lacks matches itself";
    EXPECT_FALSE(SameLanguage("eng", "deu"));
    EXPECT_FALSE(SameLanguage("", ""));
    EXPECT_FALSE(SameLanguage("eng", "")) << "an untagged track has no language";
}

std::vector<TTrackLabel> Voices()
{
    // Four audio tracks: two English, one German and one without a language; only track 1 is
    // marked default, which the refusal text shows.
    return {{1, "eng", "Main", "aac", 2, true, false},
            {2, "deu", "", "ac3", 6, false, false},
            {3, "eng", "Commentary", "aac", 2, false, false},
            {4, "", "", "mp3", 1, false, false}};
}

// Only called with texts that parse; the problem text is dropped.
TTrackChoice Picked(const std::string &Text)
{
    std::string problem;
    return *ParseTrackChoice(Text, problem);
}

TEST(TrackMatching, TakesTheChosenTracksInOrderEachOnce)
{
    const struct {
        const char *Text;
        std::vector<int> Numbers;
    } cases[] = {
        {"3,1", {3, 1}}, {"eng", {1, 3}}, {"de,eng", {2, 1, 3}}, {"1,eng", {1, 3}}, {"all", {1, 2, 3, 4}}, {"none", {}},
        {"und", {4}},   // the untagged track, as the listing names it
    };
    for (const auto &c : cases) {
        // Worked case "de,eng": "de" matches track 2's "deu", then "eng" adds 1 and 3; in "1,eng"
        // track 1 is already taken, so only 3 follows.
        const TTrackMatch match = MatchTracks(Picked(c.Text), Voices(), "audio", "/v/film.mkv");
        EXPECT_EQ(match.Problem, "") << c.Text;
        EXPECT_EQ(match.Numbers, c.Numbers) << c.Text;
    }
    EXPECT_EQ(MatchTracks(TTrackChoice{}, Voices(), "audio", "f").Numbers, (std::vector<int>{1, 2, 3, 4}))
        << "no choice: every track, the profile decides";
    // Number 0 selects by language; "en" matches both English tracks but a single pick takes the
    // first, track 1.
    EXPECT_EQ(MatchTrack(TTrackPick{0, "en"}, Voices(), "audio", "f").Numbers, std::vector<int>{1})
        << "one track by language: its first";
}

TEST(TrackMatching, ANameWithoutATrackIsRefusedNamingTheFileAndItsTracks)
{
    const TTrackMatch missing = MatchTracks(Picked("1,5"), Voices(), "audio", "/v/film.mkv");
    EXPECT_TRUE(missing.Numbers.empty());
    // Each track is listed as number, language or "und", a quoted title if it has one, codec,
    // channels with "ch", and "default" where set, separated by semicolons.
    EXPECT_EQ(missing.Problem, "\"/v/film.mkv\" has no audio track 5; its audio tracks: 1 eng \"Main\" aac 2 ch "
                               "default; 2 deu ac3 6 ch; 3 eng \"Commentary\" aac 2 ch; 4 und mp3 1 ch");
    const TTrackMatch none = MatchTrack(TTrackPick{0, "jpn"}, {}, "subtitle", "a.mp4");
    // An empty track list is named "none".
    EXPECT_EQ(none.Problem, "\"a.mp4\" has no subtitle track in \"jpn\"; its subtitle tracks: none");
}

TEST(RowSettings, KeepTheirOwnTrimAndTracksWhenThePanelChanges)
{
    TRowSettings row, before, after;
    row.Profile = before.Profile = "MP4 - H.264 Video (*.mp4)";
    after.Profile = "WebM - VP9 Video (*.webm)";
    row.Trim = {1000, 4000};
    row.Tracks.Audio = Picked("2");
    row.Tracks.Burn = TTrackPick{1, ""};
    // The profile follows the panel's change from before to after, while the row's trim of 1000 to
    // 4000 and its track choices stay its own.
    const TRowSettings changed = WithChanges(row, before, after);
    EXPECT_EQ(changed.Profile, after.Profile);
    EXPECT_TRUE(changed.Trim == row.Trim);
    EXPECT_TRUE(changed.Tracks == row.Tracks);
}

} // namespace
