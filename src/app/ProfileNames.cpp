#include "ProfileNames.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <tuple>

namespace {

std::string Lower(std::string_view Text)
{
    std::string lower(Text);
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The texts a profile may be typed as, each in lower case.
std::array<std::string, 3> Spellings(const TheAVCodec &Row)
{
    return {Lower(Row.Id), Lower(Row.DisplayName), Lower(NameWithoutExtension(Row.DisplayName))};
}

// Which letters of the candidate may be left out at no cost.
enum class TFreeEnds {
    None,       // the whole candidate
    After,      // its beginning: the letters after the compared part are free
    Around,     // any part of it: the letters before and after are free
};

// Edit distance (insertions, deletions, substitutions) from Typed to Candidate, or to its
// nearest part as Free allows.
std::size_t EditDistance(const std::string &Typed, const std::string &Candidate, TFreeEnds Free)
{
    // One row of the table per letter of Typed; column j: the first j letters of Candidate.
    std::vector<std::size_t> previous(Candidate.size() + 1), current(Candidate.size() + 1);
    for (std::size_t j = 0; j <= Candidate.size(); ++j)
        previous[j] = Free == TFreeEnds::Around ? 0 : j;
    for (std::size_t i = 1; i <= Typed.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= Candidate.size(); ++j) {
            const std::size_t substitution = previous[j - 1] + (Typed[i - 1] == Candidate[j - 1] ? 0 : 1);
            current[j] = std::min({substitution, previous[j] + 1, current[j - 1] + 1});
        }
        std::swap(previous, current);
    }
    if (Free != TFreeEnds::None)
        return *std::min_element(previous.begin(), previous.end());
    return previous.back();
}

} // namespace

std::string_view NameWithoutExtension(std::string_view DisplayName)
{
    const std::size_t suffix = DisplayName.rfind(" (*.");
    if (suffix == std::string_view::npos || DisplayName.back() != ')')
        return DisplayName;
    return DisplayName.substr(0, suffix);
}

const TheAVCodec *FindProfileBySpelling(std::string_view Spelling)
{
    const std::vector<const TheAVCodec *> rows = OfferedProfileRows();
    for (const TheAVCodec *row : rows)
        if (row->DisplayName == Spelling)
            return row;
    if (const TheAVCodec *row = FindProfileById(Spelling))
        return row;
    const std::string typed = Lower(Spelling);
    if (typed.empty())
        return nullptr;
    for (const TheAVCodec *row : rows) {
        const std::array<std::string, 3> spellings = Spellings(*row);
        if (std::find(spellings.begin(), spellings.end(), typed) != spellings.end())
            return row;
    }
    return nullptr;
}

std::vector<const TheAVCodec *> NearestProfiles(std::string_view Spelling, std::size_t Count)
{
    const std::string typed = Lower(Spelling);
    // (distance to the nearest part, to the nearest beginning, to the whole; drop-down
    // position): "mp4" is part of "zune-mp4" and of "mp4-h264", but begins only the latter.
    using Rank = std::tuple<std::size_t, std::size_t, std::size_t, std::size_t>;
    std::vector<std::pair<Rank, const TheAVCodec *>> ranked;
    const std::vector<const TheAVCodec *> rows = OfferedProfileRows();
    for (std::size_t position = 0; position < rows.size(); ++position) {
        Rank best{SIZE_MAX, SIZE_MAX, SIZE_MAX, position};
        for (const std::string &spelling : Spellings(*rows[position]))
            best = std::min(best, Rank{EditDistance(typed, spelling, TFreeEnds::Around),
                                       EditDistance(typed, spelling, TFreeEnds::After),
                                       EditDistance(typed, spelling, TFreeEnds::None), position});
        ranked.emplace_back(best, rows[position]);
    }
    std::sort(ranked.begin(), ranked.end());
    std::vector<const TheAVCodec *> nearest;
    for (std::size_t i = 0; i < ranked.size() && i < Count; ++i)
        nearest.push_back(ranked[i].second);
    return nearest;
}
