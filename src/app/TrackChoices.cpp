/*
 * Turns the track texts of the command line and the queue file into TTrackChoice and TTrackPick
 * values and back, and copies a file's choices into its output record. ParseTrackChoice handles
 * the list words itself and passes each comma-separated item to ParseTrackPick. A failure returns
 * nothing and puts a translated sentence quoting the item into Problem.
 */
#include "TrackChoices.h"
#include "QtText.h"

#include <QCoreApplication>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "TaskOptions.h"

namespace {

// Strips leading and trailing whitespace. The casts to unsigned char keep bytes above 127 from
// reaching std::isspace as negative values.
std::string_view Trimmed(std::string_view Text)
{
    while (!Text.empty() && std::isspace(static_cast<unsigned char>(Text.front())))
        Text.remove_prefix(1);
    while (!Text.empty() && std::isspace(static_cast<unsigned char>(Text.back())))
        Text.remove_suffix(1);
    return Text;
}

std::string Lower(std::string_view Text)
{
    std::string lower(Text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

} // namespace

namespace {

QString QuotedItem(std::string_view Item)
{
    return "\"" + QStringOf(Item) + "\"";
}

} // namespace

std::optional<TTrackPick> ParseTrackPick(std::string_view Text, std::string &Problem)
{
    const std::string_view item = Trimmed(Text);
    TTrackPick pick;
    // An all-digit item is a number, so "007" reads as 7. A value too large for Number fails
    // from_chars and gets the same message as 0.
    if (!item.empty() && std::all_of(item.begin(), item.end(), [](unsigned char c) { return std::isdigit(c); })) {
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), pick.Number);
        if (error == std::errc() && end == item.data() + item.size() && pick.Number >= 1)
            return pick;
        Problem = StdStringOf(QCoreApplication::translate("TrackChoices", "%1 is no track number (they start at 1)")
                      .arg(QuotedItem(item)));
        return std::nullopt;
    }
    // The lists' words are no language; where one track is asked for they name none.
    if (const std::string word = Lower(item); word == "all" || word == "none") {
        Problem =
            StdStringOf(QCoreApplication::translate("TrackChoices", "%1 names no single track").arg(QuotedItem(item)));
        return std::nullopt;
    }
    // ISO 639-1 has two letters, ISO 639-2 three.
    if ((item.size() == 2 || item.size() == 3) &&
        std::all_of(item.begin(), item.end(), [](unsigned char c) { return std::isalpha(c); })) {
        // Codes are kept in lower case, so "ENG" and "eng" give the same pick.
        pick.Language = Lower(item);
        return pick;
    }
    // An empty item also ends here, as in "" or the gap in "1,,3".
    Problem = StdStringOf(QCoreApplication::translate("TrackChoices",
                                          "%1 is neither a track number nor a language code such as \"eng\"")
                  .arg(QuotedItem(item)));
    return std::nullopt;
}

std::optional<TTrackChoice> ParseTrackChoice(std::string_view Text, std::string &Problem)
{
    // The list words are matched after trimming and lowering, so " None " means no tracks. Any
    // other text is a list of picks.
    const std::string whole = Lower(Trimmed(Text));
    TTrackChoice choice;
    if (whole == "none") {
        choice.Mode = TTrackChoiceMode::None;
        return choice;
    }
    if (whole == "all") {
        choice.Mode = TTrackChoiceMode::All;
        return choice;
    }
    choice.Mode = TTrackChoiceMode::Picked;
    // The text is split untrimmed because ParseTrackPick trims each item: "2, eng" gives 2 and
    // "eng". The first bad item ends the parse, and its Problem stands.
    std::string_view rest = Text;
    while (true) {
        const size_t comma = rest.find(',');
        const std::optional<TTrackPick> pick = ParseTrackPick(rest.substr(0, comma), Problem);
        if (!pick)
            return std::nullopt;
        choice.Picks.push_back(*pick);
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return choice;
}

std::string TrackChoiceText(const TTrackChoice &Choice)
{
    switch (Choice.Mode) {
    case TTrackChoiceMode::Source: return "";
    case TTrackChoiceMode::None: return "none";
    case TTrackChoiceMode::All: return "all";
    case TTrackChoiceMode::Picked: break;
    }
    // Picks are joined by commas with no spaces between them.
    std::string text;
    for (const TTrackPick &pick : Choice.Picks)
        text += (text.empty() ? "" : ",") + PickText(pick);
    return text;
}

// Overwrites these three fields whatever the record held.
void ApplyTrackChoices(const TTrackChoices &Choices, TOutputOptions &Output)
{
    Output.AudioTracks = Choices.Audio;
    Output.SubtitleTracks = Choices.Subtitles;
    Output.BurnSubtitle = Choices.Burn;
}
