/*
 * Builds every profile table at compile time from one source array whose positions are the type
 * ids. It yields the profile rows, the quality rows with their five-level rates and units, and the
 * output-format drop-down, where each offered row takes its DropDownIndex and the free places hold
 * separators. Rows whose DropDownIndex is Reserved have an empty id and never enter the drop-down,
 * yet they stay in both tables so that type ids keep their positions. The lookups only read these
 * tables: by display name, by id, by type id, and through the drop-down's items for the offered
 * rows in drop-down order.
 */
#include "ProfileTable.h"

#include <algorithm>

#include "ChoiceItems.h"

namespace {

// Marks a row kept out of the drop-down; both drop-down builders skip such rows.
constexpr int Reserved = -1;
// Rows the drop-down never offers have no id: nothing may name them.
constexpr std::string_view NoId = "";

// One row of both tables; the type id is the row's position.
struct ProfileSource {
    // Empty for reserved rows; an offered row's id is what its drop-down item carries and what
    // FindProfileById matches.
    std::string_view Id;
    // Also the drop-down item's text and the key that FindProfile matches.
    std::string_view DisplayName;
    std::string_view Extension;
    // Place in the output-format drop-down, or Reserved.
    int DropDownIndex;
    // One value per quality level, index 0 being the highest; LevelValue reads each one in
    // VideoUnit.
    std::array<int32_t, 5> VideoRates;
    std::array<int32_t, 5> AudioRates;
    // Kilobits unless a row names other units. A row lists VideoUnit and then AudioUnit after its
    // rates, so {..., AacRates, Crf} sets only the video unit.
    TLevelUnit VideoUnit = TLevelUnit::Kilobits;
    TLevelUnit AudioUnit = TLevelUnit::Kilobits;
};

using R = std::array<int32_t, 5>;
// None marks rows without rates (reserved, copy and lossless audio rows), and NoVideo marks the
// video side of audio-only rows; both hold five zeros, for which LevelValue gives no value, so
// neither picks a bit rate.
constexpr R None{};
constexpr R NoVideo{0, 0, 0, 0, 0};
// AMR's rates are counted in bit/s, as its items show them.
constexpr R AmrRates{12200, 7950, 7400, 6700, 4750};
constexpr TLevelUnit Kb = TLevelUnit::Kilobits;
constexpr TLevelUnit Bits = TLevelUnit::Bits;

// Today's encoders: the level values are the values of their quality items, level by level.
constexpr R LevelValues(const std::array<choices::TItem, 5> &Items)
{
    // Reads each item's CRF number in order, so level i gets Items[i]'s value. An item holding
    // another kind of value makes std::get throw, which stops the constant evaluation of Profiles
    // and so the build.
    R values{};
    for (std::size_t i = 0; i < Items.size(); ++i)
        values[i] = std::get<choices::TConstantQuality>(Items[i].Value).Crf;
    return values;
}
// Rows using it set only the video unit; their audio rates (AacRates, OpusRates) stay in kilobits.
constexpr TLevelUnit Crf = TLevelUnit::ConstantQuality;
constexpr R AacRates{256, 192, 160, 128, 96};
constexpr R OpusRates{192, 160, 128, 96, 64};

// A row's index is its type id. Moving or removing a row shifts the type id of every row after it,
// and FindProfileStep and FindQuality look profiles up by those type ids.
constexpr std::array<ProfileSource, ProfileCount> Profiles{{
    /*  0 */ {"3gp", "3GP - Mobile Video Format (*.3gp)", "3GP", 0, {512, 256, 128, 96, 64}, AmrRates, Kb, Bits},
    /*  1 */ {"3g2", "3G2 - Mobile Video Format (*.3g2)", "3G2", 1, {512, 256, 128, 96, 64}, AmrRates, Kb, Bits},
    /*  2 */ {NoId, "345 (*.mp4)", "MP4", Reserved, None, None},
    /*  3 */ {"ipod", "iPod (*.mp4)", "MP4", 27, {1200, 800, 512, 256, 128}, {320, 192, 128, 96, 64}},
    /*  4 */ {NoId, "iPod Extra (640 x 480) (*.mp4)", "MP4", Reserved, None, None},
    /*  5 */ {NoId, "iPod Wide Screen (*.mp4)", "MP4", Reserved, None, None},
    /*  6 */ {NoId, "iPod Video For TV (*.mp4)", "MP4", Reserved, None, None},
    /*  7 */ {NoId, "Apple TV H264 (320 x 240) (*.mp4)", "MP4", Reserved, None, None},
    /*  8 */ {NoId, "Apple TV H264 (640 x 480) (*.mp4)", "MP4", Reserved, None, None},
    /*  9 */ {NoId, "Apple TV H264 (1280 x 720) (*.mp4)", "MP4", Reserved, None, None},
    /* 10 */ {"apple-tv", "Apple TV (*.mp4)", "MP4", 29, {2500, 1500, 1200, 800, 512}, {256, 128, 64, 48, 32}},
    /* 11 */ {NoId, "Apple TV (Normal Quality) (*.mp4)", "MP4", Reserved, None, None},
    /* 12 */ {NoId, "Apple TV (High Quality) (*.mp4)", "MP4", Reserved, None, None},
    /* 13 */ {"ipod-touch", "iPod Touch (*.mp4)", "MP4", 28, {2500, 1500, 1200, 800, 512}, {256, 192, 128, 80, 64}},
    /* 14 */ {NoId, "iPod Touch Extra (640 x 480) (*.mp4)", "MP4", Reserved, None, None},
    /* 15 */ {NoId, "iPod Touch Wide Screen (*.mp4)", "MP4", Reserved, None, None},
    /* 16 */ {NoId, "iPod Touchx", "MP4", Reserved, None, None},
    /* 17 */ {NoId, "iPod Touchy", "MP4", Reserved, None, None},
    /* 18 */ {"iphone", "iPhone (*.mp4)", "MP4", 26, {2500, 1500, 1200, 800, 512}, {256, 192, 128, 80, 64}},
    /* 19 */ {NoId, "iPhone Extra (640 x 480) (*.mp4)", "MP4", Reserved, None, None},
    /* 20 */ {NoId, "iPhone Wide Screen (*.mp4)", "MP4", Reserved, None, None},
    /* 21 */ {NoId, "iphonexxxx", "MP4", Reserved, None, None},
    /* 22 */ {"avi", "AVI - Audio Video Interleave (*.avi)", "AVI", 3, {2500, 1500, 1200, 512, 256}, {320, 192, 128, 64, 48}},
    /* 23 */ {"avi-divx", "AVI - DivX Video (*.avi)", "AVI", 4, {2500, 1500, 1200, 512, 256}, {320, 192, 128, 64, 48}},
    /* 24 */ {"avi-xvid", "AVI - XviD Video (*.avi)", "AVI", 5, {2500, 1500, 1200, 512, 256}, {320, 192, 128, 64, 48}},
    /* 25 */ {NoId, "AVI - Uncompress (*.avi)", "AVI", Reserved, None, None},
    /* 26 */ {"mov", "MOV - QuickTime Video (*.mov)", "MOV", 7, {2500, 2000, 1200, 768, 512}, {256, 192, 128, 80, 64}},
    /* 27 */ {"mp4-mpeg4", "MP4 - MPEG4 Video (*.mp4)", "MP4", 8, {2500, 1500, 1200, 768, 512}, {256, 192, 128, 80, 64}},
    /* 28 */ {"mpeg1", "MPEG-1 Movie (*.mpg)", "MPG", 9, {2000, 1600, 1200, 1000, 768}, {224, 192, 128, 80, 64}},
    /* 29 */ {"mpeg2", "MPEG-2 Movie (*.mpg)", "MPG", 10, {2000, 1600, 1200, 1000, 768}, {224, 192, 128, 80, 64}},
    /* 30 */ {"rm", "RM - Real Video (*.rm)", "RM", 11, {1200, 512, 384, 256, 128}, {160, 128, 96, 64, 48}},
    /* 31 */ {"wmv", "WMV - Windows Media Video (*.wmv)", "WMV", 15, {2500, 2000, 1500, 1200, 768}, {256, 192, 128, 80, 48}},
    /* 32 */ {"swf", "SWF - Flash Swf Video (*.swf)", "SWF", 12, {800, 400, 200, 128, 100}, {160, 128, 96, 64, 48}},
    /* 33 */ {"flv", "FLV - Flash Flv Video (*.flv)", "FLV", 6, {1200, 512, 368, 200, 120}, {160, 128, 96, 64, 48}},
    /* 34 */ {"vcd", "Video CD (*.mpg)", "MPG", 14, {1150, 1150, 1150, 1150, 1150}, {320, 224, 192, 128, 48}},
    /* 35 */ {"svcd", "Super Video CD (*.mpg)", "MPG", 13, {2040, 2040, 2040, 2040, 2040}, {320, 224, 192, 128, 48}},
    /* 36 */ {NoId, "DVD - VOB (*.vob)", "VOB", Reserved, None, None},
    /* 37 */ {"aac", "AAC - Advance Audio Coding (*.aac)", "AAC", 17, NoVideo, {256, 192, 128, 96, 48}},
    /* 38 */ {"asf", "ASF - Advance Streaming Format (*.asf)", "ASF", 2, {2000, 1500, 1200, 768, 512}, {320, 192, 128, 64, 32}},
    /* 39 */ {NoId, "AU - SUN Audio (*.au)", "AU", Reserved, None, None},
    /* 40 */ {"m4a-aac", "M4A - Mpeg4 Audio File (*.m4a)", "M4A", 18, NoVideo, {256, 192, 128, 80, 64}},
    /* 41 */ {"mp3", "MP3 - Mpeg Layer3 Audio (*.mp3)", "MP3", 20, NoVideo, {256, 192, 128, 80, 64}},
    /* 42 */ {"ogg", "OGG - Ogg Vorbis Audio (*.ogg)", "OGG", 21, NoVideo, {256, 192, 160, 80, 64}},
    /* 43 */ {"ra", "RA - Real Audio (*.ra)", "RA", 22, NoVideo, {192, 160, 128, 64, 48}},
    /* 44 */ {"wav", "WAV - Waveform Audio (*.wav)", "WAV", 23, NoVideo, {256, 192, 128, 80, 64}},
    /* 45 */ {"wma", "WMA - Windows Media Audio (*.wma)", "WMA", 24, NoVideo, {256, 192, 128, 64, 48}},
    /* 46 */ {"mp2", "MP2 - Mpeg Layer2 Audio (*.mp2)", "MP2", 19, NoVideo, {224, 192, 128, 80, 64}},
    /* 47 */ {NoId, "aaaaaa", "MP4", Reserved, None, None},
    /* 48 */ {NoId, "aaaaaaa", "MP4", Reserved, None, None},
    /* 49 */ {"zune-mp4", "Zune Mpeg4 Video (*.mp4)", "MP4", 45, {2000, 1500, 768, 512, 256}, {256, 192, 128, 80, 64}},
    /* 50 */ {"zune-wmv", "Zune WMV Windows Media Video (*.wmv)", "WMV", 46, {2000, 1500, 1200, 768, 256}, {256, 192, 128, 80, 48}},
    /* 51 */ {NoId, "Zune Mpeg4 AVC Video (*.mp4)", "MP4", Reserved, None, None},
    /* 52 */ {NoId, "Zune - Future Version", "MP4", Reserved, None, None},
    /* 53 */ {"psp", "PSP Video (*.mp4)", "MP4", 39, {768, 512, 384, 216, 128}, {160, 128, 96, 64, 48}},
    /* 54 */ {NoId, "PSP Video - Good Quality (*.mp4)", "MP4", Reserved, None, None},
    /* 55 */ {NoId, "PSP Video - Normal Quality (*.mp4)", "MP4", Reserved, None, None},
    /* 56 */ {NoId, "PSP Video - Small File Size (*.mp4)", "MP4", Reserved, None, None},
    /* 57 */ {NoId, "PSP - Future Formats", "MP4", Reserved, None, None},
    /* 58 */ {"ps3", "PS3 Video (*.mp4)", "MP4", 40, {3000, 2500, 2000, 1500, 1200}, {256, 192, 128, 80, 64}},
    /* 59 */ {NoId, "PS3 Video(480P) (*.mp4)", "MP4", Reserved, None, None},
    /* 60 */ {NoId, "PS3 Video(720P) (*.mp4)", "MP4", Reserved, None, None},
    /* 61 */ {NoId, "PS3 Video(1080P) (*.mp4)", "MP4", Reserved, None, None},
    /* 62 */ {NoId, "PS3 - Future Version", "MP4", Reserved, None, None},
    /* 63 */ {"archos-av500", "Archos AV500/GMini402 (*.avi)", "AVI", 31, {2500, 2000, 1500, 1200, 800}, {320, 192, 128, 64, 32}},
    /* 64 */ {"archos-av700", "Archos AV700 (*.avi)", "AVI", 32, {2500, 2000, 1500, 1200, 800}, {320, 192, 128, 64, 32}},
    /* 65 */ {"zen-vision", "Creative Zen Vision (*.avi)", "AVI", 36, {2500, 2000, 1500, 1200, 800}, {320, 192, 128, 64, 32}},
    /* 66 */ {"iriver-pmp100", "iRiver PMP100 (*.avi)", "AVI", 37, {2500, 2000, 1500, 1200, 800}, {320, 192, 128, 64, 32}},
    /* 67 */ {"blackberry-mp4", "BlackBerry MPEG-4 Video (*.mp4)", "MP4", 33, {512, 300, 256, 128, 80}, {112, 96, 80, 64, 40}},
    /* 68 */ {"blackberry-avi", "BlackBerry AVI Video (*.avi)", "AVI", 34, {512, 300, 200, 120, 80}, {256, 192, 80, 64, 48}},
    /* 69 */ {"blackberry-3gp", "BlackBerry 3GP Video (*.3gp)", "3GP", 35, {512, 256, 120, 80, 40}, AmrRates, Kb, Bits},
    /* 70 */ {NoId, "BlackBerry AMR Audio (*.amr)", "AMR", Reserved, None, None},
    /* 71 */ {"xbox360-mp4", "Xbox360 MPEG4 Video (*.mp4)", "MP4", 41, {2500, 1500, 1200, 768, 512}, {256, 192, 128, 80, 64}},
    /* 72 */ {"xbox360-wmv", "Xbox360 WMV Video (*.wmv)", "WMV", 42, {2500, 2000, 1500, 1200, 768}, {256, 192, 128, 80, 48}},
    /* 73 */ {"xbox360-avi", "Xbox360 AVI Video (*.avi)", "AVI", 43, {2500, 1500, 1200, 512, 256}, {320, 192, 128, 64, 48}},
    /* 74 */ {"xbox360-mpeg2", "Xbox360 MPEG2 Video (*.mpg)", "MPG", 44, {2000, 1600, 1200, 1000, 768}, {224, 192, 128, 80, 64}},
    /* 75 */ {"mp4-h264", "MP4 - H.264 Video (*.mp4)", "MP4", 48, LevelValues(choices::X264Qualities), AacRates, Crf},
    /* 76 */ {"mp4-h265", "MP4 - H.265/HEVC Video (*.mp4)", "MP4", 49, LevelValues(choices::X265Qualities), AacRates, Crf},
    /* 77 */ {"mkv-h264", "MKV - Matroska H.264 Video (*.mkv)", "MKV", 50, LevelValues(choices::X264Qualities), AacRates, Crf},
    /* 78 */ {"webm-vp9", "WebM - VP9 Video (*.webm)", "WEBM", 51, LevelValues(choices::Vp9Qualities), OpusRates, Crf},
    /* 79 */ {"mkv-av1", "MKV - AV1 Video (*.mkv)", "MKV", 52, LevelValues(choices::Av1Qualities), OpusRates, Crf},
    /* 80 */ {"mkv-copy", "MKV - Copy All Streams (*.mkv)", "MKV", 53, None, None},
    /* 81 */ {"mp4-copy", "MP4 - Copy Streams (*.mp4)", "MP4", 54, None, None},
    /* 82 */ {"flac", "FLAC - Free Lossless Audio (*.flac)", "FLAC", 56, NoVideo, None},
    /* 83 */ {"opus", "Opus Audio (*.opus)", "OPUS", 57, NoVideo, OpusRates},
    /* 84 */ {"m4a-alac", "M4A - Apple Lossless (*.m4a)", "M4A", 58, NoVideo, None},
}};

// By id: AAC, M4A, MP2, MP3, OGG, RA, WAV, WMA, FLAC, Opus, Apple Lossless.
constexpr std::array<std::string_view, 11> AudioOnlyProfiles{
    "aac", "m4a-aac", "mp2", "mp3", "ogg", "ra", "wav", "wma", "flac", "opus", "m4a-alac",
};

constexpr std::array<TheAVCodec, ProfileCount> MakeProfileTable()
{
    std::array<TheAVCodec, ProfileCount> rows{};
    // Each row's type id is its index i, the invariant FindQuality relies on.
    for (std::size_t i = 0; i < ProfileCount; ++i)
        rows[i] = {Profiles[i].DisplayName, Profiles[i].Extension, static_cast<int32_t>(i), Profiles[i].Id};
    return rows;
}

constexpr std::array<Quality, ProfileCount> MakeQualityTable()
{
    std::array<Quality, ProfileCount> rows{};
    // Same index as in the profile table, with the rates and units carried over unchanged.
    for (std::size_t i = 0; i < ProfileCount; ++i)
        rows[i] = {Profiles[i].DisplayName, Profiles[i].Extension, Profiles[i].VideoRates,
                   Profiles[i].AudioRates, static_cast<int32_t>(i), Profiles[i].VideoUnit, Profiles[i].AudioUnit};
    return rows;
}

// Every index the offered rows leave free holds a separator.
constexpr std::array<std::string_view, OutputFormatItemCount> MakeOutputFormatItems()
{
    std::array<std::string_view, OutputFormatItemCount> items{};
    // Filled with separators first; each offered row then overwrites the place its DropDownIndex
    // names.
    items.fill(OutputFormatSeparator);
    for (const ProfileSource &row : Profiles)
        if (row.DropDownIndex != Reserved)
            items[static_cast<std::size_t>(row.DropDownIndex)] = row.DisplayName;
    return items;
}

// Computed at compile time; the choice items below take their texts from it.
constexpr auto OutputFormatItemList = MakeOutputFormatItems();

// The same places, each profile's item valued with its id.
constexpr std::array<choices::TItem, OutputFormatItemCount> MakeOutputFormatChoiceItems()
{
    std::array<choices::TItem, OutputFormatItemCount> items{};
    // Every place starts without a value, so separators stay valueless and SelectedProfile gives
    // nullptr for them.
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i] = {OutputFormatItemList[i], choices::TNoValue{}};
    // Offered rows then get their id as the value; a reserved row's empty id is never stored.
    for (const ProfileSource &row : Profiles)
        if (row.DropDownIndex != Reserved)
            items[static_cast<std::size_t>(row.DropDownIndex)].Value = choices::TProfileId{row.Id};
    return items;
}

constexpr auto OutputFormatChoiceItemList = MakeOutputFormatChoiceItems();

// Name search shared by the tables: the first row in table order whose display name matches
// exactly, or nullptr.
template <class Row, std::size_t N>
const Row *FindByDisplayName(const std::array<Row, N> &Rows, std::string_view DisplayName)
{
    auto found = std::find_if(Rows.begin(), Rows.end(),
                              [&](const Row &row) { return row.DisplayName == DisplayName; });
    return found == Rows.end() ? nullptr : &*found;
}

} // namespace

// constinit makes both tables initialized before any dynamic initialization runs, so static code
// in other files can read them.
constinit const std::array<TheAVCodec, ProfileCount> ProfileTable = MakeProfileTable();
constinit const std::array<Quality, ProfileCount> QualityTable = MakeQualityTable();

const std::array<std::string_view, OutputFormatItemCount> &OutputFormatItems()
{
    // A reference to the compile-time array, which lives for the whole program.
    return OutputFormatItemList;
}

const std::array<choices::TItem, OutputFormatItemCount> &OutputFormatChoiceItems()
{
    return OutputFormatChoiceItemList;
}

// Follows drop-down order and skips separators: each item valued with a profile id is turned back
// into its table row by that id, and since the ids come from Profiles each lookup finds its row.
std::vector<const TheAVCodec *> OfferedProfileRows()
{
    std::vector<const TheAVCodec *> rows;
    for (const choices::TItem &item : OutputFormatChoiceItemList)
        if (const auto *id = std::get_if<choices::TProfileId>(&item.Value))
            rows.push_back(FindProfileById(id->Id));
    return rows;
}

bool IsOutputFormatSeparator(std::string_view Text)
{
    // Any text containing the separator's first 18 characters counts as a separator, not only the
    // exact separator text.
    return Text.find(OutputFormatSeparator.substr(0, 18)) != std::string_view::npos;
}

const TheAVCodec *FindProfile(std::string_view DisplayName)
{
    // Searches every row, reserved ones included, by exact display name.
    return FindByDisplayName(ProfileTable, DisplayName);
}

const TheAVCodec *FindProfileById(std::string_view Id)
{
    // Empty ids belong to reserved rows only; refusing them keeps those rows unreachable by id.
    if (Id.empty())
        return nullptr;
    // Exact, case-sensitive match.
    auto found = std::find_if(ProfileTable.begin(), ProfileTable.end(), [&](const TheAVCodec &row) { return row.Id == Id; });
    return found == ProfileTable.end() ? nullptr : &*found;
}

const TheAVCodec *FindProfileByIdOrName(std::string_view IdOrDisplayName)
{
    // An exact id wins; only when none matches is the text compared with display names, reserved
    // rows included.
    const TheAVCodec *byId = FindProfileById(IdOrDisplayName);
    return byId ? byId : FindProfile(IdOrDisplayName);
}

const Quality *FindQuality(const TheAVCodec &Profile)
{
    // The type id is the row's position in both tables.
    const auto row = static_cast<std::size_t>(Profile.TypeId);
    // A negative or too-large type id gives nullptr instead of an index outside the table.
    return Profile.TypeId >= 0 && row < QualityTable.size() ? &QualityTable[row] : nullptr;
}

bool IsAudioOnlyProfile(const TheAVCodec &Profile)
{
    // Reserved rows, whose id is empty, are never audio-only; membership is by exact id in
    // AudioOnlyProfiles.
    return !Profile.Id.empty() &&
           std::find(AudioOnlyProfiles.begin(), AudioOnlyProfiles.end(), Profile.Id) != AudioOnlyProfiles.end();
}

choices::TValue LevelValue(int32_t Number, TLevelUnit Unit)
{
    // Zero and negative rates give no value, which covers None, NoVideo and zero entries in a rate
    // row.
    if (Number <= 0)
        return choices::TNoValue{};
    // For example, 160 with Kilobits gives Kbps(160), 12200 with Bits gives Bps(12200), and a
    // constant-quality row's number goes to Crf.
    switch (Unit) {
    case TLevelUnit::Kilobits:
        return choices::Kbps(Number);
    case TLevelUnit::Bits:
        return choices::Bps(Number);
    case TLevelUnit::ConstantQuality:
        return choices::Crf(Number);
    }
    // Reached only for a TLevelUnit value outside the three enumerators.
    return choices::TNoValue{};
}
