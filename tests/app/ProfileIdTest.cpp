// The profiles' short ids and the spellings a user may type: ids are pinned one by one,
// because scripts and stored presets hold them and a renamed id would break them
// silently; names are found in the forms people type; an unknown name gets the profiles
// it most likely meant.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "ProfileNames.h"
#include "ProfileTable.h"

namespace {

// Every offered profile's id and display name. Never change a row: add new ones.
const std::map<std::string_view, std::string_view> Ids{
    {"3gp", "3GP - Mobile Video Format (*.3gp)"},
    {"3g2", "3G2 - Mobile Video Format (*.3g2)"},
    {"asf", "ASF - Advance Streaming Format (*.asf)"},
    {"avi", "AVI - Audio Video Interleave (*.avi)"},
    {"avi-divx", "AVI - DivX Video (*.avi)"},
    {"avi-xvid", "AVI - XviD Video (*.avi)"},
    {"flv", "FLV - Flash Flv Video (*.flv)"},
    {"mov", "MOV - QuickTime Video (*.mov)"},
    {"mp4-mpeg4", "MP4 - MPEG4 Video (*.mp4)"},
    {"mpeg1", "MPEG-1 Movie (*.mpg)"},
    {"mpeg2", "MPEG-2 Movie (*.mpg)"},
    {"rm", "RM - Real Video (*.rm)"},
    {"swf", "SWF - Flash Swf Video (*.swf)"},
    {"svcd", "Super Video CD (*.mpg)"},
    {"vcd", "Video CD (*.mpg)"},
    {"wmv", "WMV - Windows Media Video (*.wmv)"},
    {"aac", "AAC - Advance Audio Coding (*.aac)"},
    {"m4a-aac", "M4A - Mpeg4 Audio File (*.m4a)"},
    {"mp2", "MP2 - Mpeg Layer2 Audio (*.mp2)"},
    {"mp3", "MP3 - Mpeg Layer3 Audio (*.mp3)"},
    {"ogg", "OGG - Ogg Vorbis Audio (*.ogg)"},
    {"ra", "RA - Real Audio (*.ra)"},
    {"wav", "WAV - Waveform Audio (*.wav)"},
    {"wma", "WMA - Windows Media Audio (*.wma)"},
    {"iphone", "iPhone (*.mp4)"},
    {"ipod", "iPod (*.mp4)"},
    {"ipod-touch", "iPod Touch (*.mp4)"},
    {"apple-tv", "Apple TV (*.mp4)"},
    {"archos-av500", "Archos AV500/GMini402 (*.avi)"},
    {"archos-av700", "Archos AV700 (*.avi)"},
    {"blackberry-mp4", "BlackBerry MPEG-4 Video (*.mp4)"},
    {"blackberry-avi", "BlackBerry AVI Video (*.avi)"},
    {"blackberry-3gp", "BlackBerry 3GP Video (*.3gp)"},
    {"zen-vision", "Creative Zen Vision (*.avi)"},
    {"iriver-pmp100", "iRiver PMP100 (*.avi)"},
    {"psp", "PSP Video (*.mp4)"},
    {"ps3", "PS3 Video (*.mp4)"},
    {"xbox360-mp4", "Xbox360 MPEG4 Video (*.mp4)"},
    {"xbox360-wmv", "Xbox360 WMV Video (*.wmv)"},
    {"xbox360-avi", "Xbox360 AVI Video (*.avi)"},
    {"xbox360-mpeg2", "Xbox360 MPEG2 Video (*.mpg)"},
    {"zune-mp4", "Zune Mpeg4 Video (*.mp4)"},
    {"zune-wmv", "Zune WMV Windows Media Video (*.wmv)"},
    {"mp4-h264", "MP4 - H.264 Video (*.mp4)"},
    {"mp4-h265", "MP4 - H.265/HEVC Video (*.mp4)"},
    {"mkv-h264", "MKV - Matroska H.264 Video (*.mkv)"},
    {"webm-vp9", "WebM - VP9 Video (*.webm)"},
    {"mkv-av1", "MKV - AV1 Video (*.mkv)"},
    {"mkv-copy", "MKV - Copy All Streams (*.mkv)"},
    {"mp4-copy", "MP4 - Copy Streams (*.mp4)"},
    {"flac", "FLAC - Free Lossless Audio (*.flac)"},
    {"opus", "Opus Audio (*.opus)"},
    {"m4a-alac", "M4A - Apple Lossless (*.m4a)"},
};

// The drop-down's texts without its separator lines, as a set, so that it compares at once with
// the pinned names.
std::set<std::string_view> OfferedNames()
{
    std::set<std::string_view> names;
    for (std::string_view item : OutputFormatItems())
        if (!IsOutputFormatSeparator(item))
            names.insert(item);
    return names;
}

TEST(ProfileIds, EveryOfferedProfileKeepsItsId)
{
    // The count pins the table: a row added to Ids or dropped from it without changing this number
    // fails here before anything else.
    ASSERT_EQ(Ids.size(), 53u);
    std::set<std::string_view> named;
    for (const auto &[id, name] : Ids) {
        // Each id goes both ways: the id finds a row with the pinned name, and that name finds a
        // row carrying the same id.
        const TheAVCodec *row = FindProfileById(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_EQ(row->DisplayName, name) << id;
        EXPECT_EQ(FindProfile(name)->Id, id) << name;
        named.insert(name);
    }
    // A set comparison proves both directions: no offered profile lacks a pinned id, and no pinned
    // name is absent from the drop-down.
    EXPECT_EQ(named, OfferedNames()) << "every offered profile has an id, each its own";
}

TEST(ProfileIds, AreWellFormedAndOnlyOfferedRowsHaveOne)
{
    // Lowercase letters and digits in groups joined by single hyphens: "mp4-h264" matches, while
    // "mp4--h264", "-mp4", "Mp4" and "mp4 h264" do not.
    const std::regex form("[a-z0-9]+(-[a-z0-9]+)*");
    const std::set<std::string_view> offered = OfferedNames();
    std::set<std::string_view> ids;
    for (const TheAVCodec &row : ProfileTable) {
        SCOPED_TRACE(row.DisplayName);
        // A row outside the drop-down must keep an empty id, so that no id lookup can reach it.
        if (!offered.count(row.DisplayName)) {
            EXPECT_TRUE(row.Id.empty()) << "a row never offered cannot be named";
            continue;
        }
        // The view is copied into a std::string for regex_match.
        EXPECT_TRUE(std::regex_match(std::string(row.Id), form)) << row.Id;
        EXPECT_LE(row.Id.size(), 16u) << row.Id;
        // The second member of insert's result is false when the id was already taken by an
        // earlier row.
        EXPECT_TRUE(ids.insert(row.Id).second) << "two profiles share " << row.Id;
    }
    // 53 distinct ids among offered rows, the same count as the Ids table.
    EXPECT_EQ(ids.size(), 53u);
    // The reserved rows all have empty ids, yet an empty id must find none of them.
    EXPECT_EQ(FindProfileById(""), nullptr);
    // Case folding belongs to FindProfileBySpelling, so the upper-case id is not found here.
    EXPECT_EQ(FindProfileById("MP4-H264"), nullptr) << "the id lookup itself is exact";
    // A reserved row's display name is not an id either.
    EXPECT_EQ(FindProfileById("345 (*.mp4)"), nullptr);
}

// One typed input and the display name it should resolve to.
struct Spelling {
    std::string_view Typed;
    std::string_view Found;    // empty: none
};

TEST(ProfileSpellings, IdNameAnyCaseOrWithoutTheExtensionFindTheProfile)
{
    // The accepted forms are the id or the display name, either in any case, or the display name
    // without its "(*.ext)" ending. The rejected ones show that blanks are not trimmed and that a
    // part of a name finds nothing.
    const Spelling spellings[] = {
        {"mp4-h264", "MP4 - H.264 Video (*.mp4)"},
        {"MP4-H264", "MP4 - H.264 Video (*.mp4)"},
        {"MP4 - H.264 Video (*.mp4)", "MP4 - H.264 Video (*.mp4)"},
        {"mp4 - h.264 video (*.mp4)", "MP4 - H.264 Video (*.mp4)"},
        {"MP4 - H.264 Video", "MP4 - H.264 Video (*.mp4)"},
        {"mp4 - h.264 video", "MP4 - H.264 Video (*.mp4)"},
        {"webm-vp9", "WebM - VP9 Video (*.webm)"},
        {"avi-xvid", "AVI - XviD Video (*.avi)"},
        {"Opus Audio", "Opus Audio (*.opus)"},
        {"apple tv", "Apple TV (*.mp4)"},
        {"archos av500/gmini402", "Archos AV500/GMini402 (*.avi)"},
        // Not one of the forms: the suffix alone, a part, blanks, a row never offered.
        {"MP4 - H.264", ""},
        {"webm", ""},
        {"(*.mp4)", ""},
        {" mp4-h264", ""},
        {"MP4 - H.264 Video (*.mp4) ", ""},
        {"345 (*.mp4)", ""},
        {"345", ""},
        {"", ""},
        {std::string_view(OutputFormatSeparator), ""},
    };
    for (const Spelling &spelling : spellings) {
        const TheAVCodec *row = FindProfileBySpelling(spelling.Typed);
        // A null row becomes an empty view, so one comparison covers both the found and the
        // not-found cases.
        EXPECT_EQ(row ? row->DisplayName : std::string_view(), spelling.Found) << '"' << spelling.Typed << '"';
    }
}

TEST(ProfileSpellings, NoTwoProfilesShareASpelling)
{
    // Maps each lowercased spelling to the profile name that first claimed it.
    std::map<std::string, std::string_view> owners;
    for (const auto &[id, name] : Ids)
        for (std::string_view form : {id, name, NameWithoutExtension(name)}) {
            std::string lower(form);
            for (char &c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // emplace fails on a key already present; that is allowed only when the same profile
            // owns it.
            const auto [at, added] = owners.emplace(lower, name);
            EXPECT_TRUE(added || at->second == name) << lower << ": " << at->second << " and " << name;
            // No null check: every lowercased spelling of every profile must resolve, and to that
            // same profile.
            EXPECT_EQ(FindProfileBySpelling(lower)->DisplayName, name) << lower;
        }
}

// With no count given, NearestProfiles returns three profiles, nearest first; the order matters
// because vectors are compared.
TEST(ProfileSpellings, AnUnknownNameGetsTheThreeNearestProfiles)
{
    const struct {
        std::string_view Typed;
        std::array<std::string_view, 3> Nearest;
    } cases[] = {
        {"webm", {"webm-vp9", "wmv", "wma"}},
        {"MP4 - H.264", {"mp4-h264", "mp4-h265", "mp4-mpeg4"}},
        {"mp4", {"mp4-h264", "mp4-h265", "mp4-copy"}},
        {"h264", {"mp4-h264", "mkv-h264", "mp4-h265"}},
        {"xvid", {"avi-xvid", "vcd", "avi-divx"}},
        {"DivX AVI", {"avi-divx", "avi", "wmv"}},
        {"mkv", {"mkv-av1", "mkv-h264", "mkv-copy"}},
        {"opsu", {"opus", "psp", "ps3"}},
        {"iphon", {"iphone", "ipod", "ipod-touch"}},
        {"Flac - Free Lossless", {"flac", "m4a-alac", "flv"}},
    };
    for (const auto &c : cases) {
        std::vector<std::string_view> found;
        for (const TheAVCodec *row : NearestProfiles(c.Typed))
            found.push_back(row->Id);
        EXPECT_EQ(found, std::vector<std::string_view>(c.Nearest.begin(), c.Nearest.end())) << c.Typed;
    }
    // The second argument is how many to return: asking for 53, every profile with an id, returns
    // all of them.
    EXPECT_EQ(NearestProfiles("anything", 53).size(), 53u);
    // Even an empty input yields the requested number of suggestions.
    EXPECT_EQ(NearestProfiles("", 3).size(), 3u);
}

TEST(ProfileSpellings, NameWithoutExtensionDropsOnlyTheEnding)
{
    EXPECT_EQ(NameWithoutExtension("MP4 - H.264 Video (*.mp4)"), "MP4 - H.264 Video");
    EXPECT_EQ(NameWithoutExtension("iPod Touch (*.mp4)"), "iPod Touch");
    // A name with no "(*." ending comes back unchanged, hyphens and all.
    EXPECT_EQ(NameWithoutExtension("Zune - Future Version"), "Zune - Future Version");
    EXPECT_EQ(NameWithoutExtension(""), "");
}

} // namespace
