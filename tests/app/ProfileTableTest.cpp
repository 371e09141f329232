/*
 * Checks the profile table and its quality table, which run in parallel with each row's TypeId
 * equal to its position. It also checks the drop-down of 53 profiles between six separator lines
 * in a fixed order, and that reserved rows have no steps. It confirms that display-name lookups
 * are exact. It pins the levels the quality rows hold, how LevelValue turns a level into a choice
 * value, and which offered profiles count as audio only.
 */
#include <gtest/gtest.h>

#include <set>

#include "ProfileSteps.h"
#include "ProfileTable.h"

namespace {

// Because TypeId is also the index into both tables, QualityTable[i] belongs to ProfileTable[i]. A
// row inserted mid-table would shift every later TypeId and break stored references.
TEST(ProfileTable, TypeIdsAreRowPositionsAndBothTablesRunParallel)
{
    for (std::size_t i = 0; i < ProfileCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ProfileTable[i].TypeId, static_cast<int32_t>(i));
        EXPECT_EQ(QualityTable[i].TypeId, static_cast<int32_t>(i));
        EXPECT_EQ(QualityTable[i].DisplayName, ProfileTable[i].DisplayName);
        EXPECT_EQ(QualityTable[i].Extension, ProfileTable[i].Extension);
    }
}

TEST(ProfileTable, DropDownHoldsEveryOfferedProfileOnceBetweenSixSeparators)
{
    const auto &items = OutputFormatItems();
    // 59 items: 53 profiles and 6 separator lines.
    ASSERT_EQ(items.size(), 59u);
    std::set<std::size_t> separators;
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == OutputFormatSeparator) {
            separators.insert(i);
            continue;
        }
        const TheAVCodec *row = FindProfile(items[i]);
        ASSERT_NE(row, nullptr) << items[i];
        // Every offered profile has its choice and option steps.
        EXPECT_NE(FindProfileStep(row->TypeId), nullptr) << items[i];
        names.insert(items[i]);
    }
    // The separators split the groups; for example, position 16 lies between WMV at 15 and AAC at
    // 17.
    EXPECT_EQ(separators, (std::set<std::size_t>{16, 25, 30, 38, 47, 55}));
    EXPECT_EQ(names.size(), 53u);

    // The original 43 keep their places, so that a stored index names the same profile.
    EXPECT_EQ(items[0], "3GP - Mobile Video Format (*.3gp)");
    EXPECT_EQ(items[15], "WMV - Windows Media Video (*.wmv)");
    EXPECT_EQ(items[17], "AAC - Advance Audio Coding (*.aac)");
    EXPECT_EQ(items[26], "iPhone (*.mp4)");
    EXPECT_EQ(items[46], "Zune WMV Windows Media Video (*.wmv)");
    // Items 0 to 46 hold the original 43 profiles plus the separators at 16, 25, 30 and 38, all
    // from rows below 75.
    for (std::size_t i = 0; i < 47; ++i)
        if (items[i] != OutputFormatSeparator) {
            EXPECT_LT(FindProfile(items[i])->TypeId, 75) << items[i];
        }

    // Today's formats follow, video and remux first, then audio.
    EXPECT_EQ(items[48], "MP4 - H.264 Video (*.mp4)");
    EXPECT_EQ(items[54], "MP4 - Copy Streams (*.mp4)");
    EXPECT_EQ(items[56], "FLAC - Free Lossless Audio (*.flac)");
    EXPECT_EQ(items[58], "M4A - Apple Lossless (*.m4a)");
}

TEST(ProfileTable, TodaysFormatsAreTheRowsAfterTheOriginalTable)
{
    // TypeIds 75 to 84 are the ten newer rows; extensions are stored in upper case without the
    // dot.
    const std::pair<int32_t, std::string_view> rows[] = {
        {75, "MP4"}, {76, "MP4"}, {77, "MKV"}, {78, "WEBM"}, {79, "MKV"},
        {80, "MKV"}, {81, "MP4"}, {82, "FLAC"}, {83, "OPUS"}, {84, "M4A"}};
    for (const auto &[typeId, extension] : rows)
        EXPECT_EQ(ProfileTable[static_cast<std::size_t>(typeId)].Extension, extension) << typeId;
    // The profile picked on first run is the H.264 row, TypeId 75.
    EXPECT_EQ(FindProfileById(FirstRunProfileId)->TypeId, 75);
    EXPECT_EQ(FindProfileById(FirstRunProfileId)->DisplayName, "MP4 - H.264 Video (*.mp4)");
    EXPECT_EQ(FindProfile("MP4 - H.265/HEVC Video (*.mp4)")->TypeId, 76);
    EXPECT_EQ(FindProfile("Opus Audio (*.opus)")->TypeId, 83);
}

TEST(ProfileTable, TodaysVideoLevelsAreConstantQualityValues)
{
    // Row 75's video levels are constant-quality values rather than bit rates, while its audio
    // levels stay in kilobits.
    const Quality &h264 = QualityTable[75];
    EXPECT_EQ(h264.VideoUnit, TLevelUnit::ConstantQuality);
    EXPECT_EQ(h264.VideoRates, (std::array<int32_t, 5>{18, 20, 23, 26, 29}));
    EXPECT_EQ(h264.AudioRates, (std::array<int32_t, 5>{256, 192, 160, 128, 96}));
    EXPECT_EQ(QualityTable[78].VideoRates, (std::array<int32_t, 5>{24, 28, 32, 37, 42}));
    EXPECT_EQ(QualityTable[78].AudioRates, (std::array<int32_t, 5>{192, 160, 128, 96, 64}));
    // Row 27 is an original row whose video levels are in kilobits.
    EXPECT_EQ(QualityTable[27].VideoUnit, TLevelUnit::Kilobits);
    EXPECT_EQ(h264.AudioUnit, TLevelUnit::Kilobits);
}

TEST(ProfileTable, ReservedRowsHaveNoSteps)
{
    // This set also holds the separator text, which matches no row name.
    std::set<std::string_view> offered(OutputFormatItems().begin(), OutputFormatItems().end());
    int reserved = 0;
    for (const TheAVCodec &row : ProfileTable)
        if (!offered.count(row.DisplayName)) {
            ++reserved;
            EXPECT_EQ(FindProfileStep(row.TypeId), nullptr) << row.DisplayName;
        }
    // 32 reserved rows plus 53 offered ones make 85 rows, TypeIds 0 to 84.
    EXPECT_EQ(reserved, 32);
}

TEST(ProfileTable, SeparatorTextIsFourteenBlanksAndFortyOneHyphens)
{
    // 14 blanks and 41 hyphens, 55 characters in all.
    EXPECT_EQ(OutputFormatSeparator, std::string(14, ' ') + std::string(41, '-'));
    EXPECT_TRUE(IsOutputFormatSeparator(OutputFormatSeparator));
    // The check accepts 14 blanks followed by only four hyphens, but rejects 13 blanks.
    EXPECT_TRUE(IsOutputFormatSeparator(std::string(14, ' ') + "----"));
    EXPECT_FALSE(IsOutputFormatSeparator(std::string(13, ' ') + "----"));
    // A display name that contains a hyphen is not taken for a separator.
    EXPECT_FALSE(IsOutputFormatSeparator("MPEG-1 Movie (*.mpg)"));
}

TEST(ProfileTable, LookupsAreExact)
{
    // FindProfile needs the display name exactly as stored: case, doubled blanks and trailing
    // blanks each make it miss.
    ASSERT_NE(FindProfile("Apple TV (*.mp4)"), nullptr);
    EXPECT_EQ(FindProfile("Apple TV (*.mp4)")->TypeId, 10);
    EXPECT_EQ(FindProfile("apple tv (*.mp4)"), nullptr);
    EXPECT_EQ(FindProfile("Apple TV  (*.mp4)"), nullptr);
    EXPECT_EQ(FindProfile("Apple TV (*.mp4) "), nullptr);
    EXPECT_EQ(FindProfile(""), nullptr);
    EXPECT_EQ(FindProfile("mp4 - mpeg4 video (*.mp4)"), nullptr);
    // A profile's quality row is the one at its own place, whatever its label reads.
    EXPECT_EQ(FindQuality(*FindProfile("MP4 - MPEG4 Video (*.mp4)"))->VideoRates[2], 1200);
    // FindQuality returns the quality row at the profile's TypeId, reserved rows included.
    for (const TheAVCodec &row : ProfileTable)
        EXPECT_EQ(FindQuality(row), &QualityTable[static_cast<std::size_t>(row.TypeId)]) << row.DisplayName;
}

TEST(ProfileTable, AmrProfilesKeepTheirAudioRatesInBitsPerSecond)
{
    // TypeIds 0, 1 and 69 share these audio levels in bits per second; for example, 12200 is 12.2
    // kbps, which whole kilobits could not hold.
    for (int typeId : {0, 1, 69}) {
        EXPECT_EQ(QualityTable[static_cast<std::size_t>(typeId)].AudioRates,
                  (std::array<int32_t, 5>{12200, 7950, 7400, 6700, 4750}));
        EXPECT_EQ(QualityTable[static_cast<std::size_t>(typeId)].AudioUnit, TLevelUnit::Bits);
        EXPECT_EQ(QualityTable[static_cast<std::size_t>(typeId)].VideoUnit, TLevelUnit::Kilobits);
    }
    // A level's number becomes the value of the item it selects.
    EXPECT_EQ(LevelValue(7400, TLevelUnit::Bits), choices::Bps(7400));
    EXPECT_EQ(LevelValue(384, TLevelUnit::Kilobits), choices::Kbps(384));
    EXPECT_EQ(LevelValue(23, TLevelUnit::ConstantQuality), choices::Crf(23));
    EXPECT_TRUE(std::holds_alternative<choices::TNoValue>(LevelValue(0, TLevelUnit::Kilobits)));
    EXPECT_EQ(QualityTable[30].VideoRates, (std::array<int32_t, 5>{1200, 512, 384, 256, 128}));
}

TEST(ProfileTable, AudioOnlyAreExactlyTheElevenAudioFormats)
{
    std::vector<std::string_view> audio;
    // The walk follows drop-down order, so the expected list is in item order.
    for (std::string_view item : OutputFormatItems())
        if (!IsOutputFormatSeparator(item) && IsAudioOnlyProfile(*FindProfile(item)))
            audio.push_back(item);
    EXPECT_EQ(audio, (std::vector<std::string_view>{
                         "AAC - Advance Audio Coding (*.aac)", "M4A - Mpeg4 Audio File (*.m4a)",
                         "MP2 - Mpeg Layer2 Audio (*.mp2)", "MP3 - Mpeg Layer3 Audio (*.mp3)",
                         "OGG - Ogg Vorbis Audio (*.ogg)", "RA - Real Audio (*.ra)", "WAV - Waveform Audio (*.wav)",
                         "WMA - Windows Media Audio (*.wma)", "FLAC - Free Lossless Audio (*.flac)",
                         "Opus Audio (*.opus)", "M4A - Apple Lossless (*.m4a)"}));
    // Rows that are not offered are not audio only, and neither are the offered ASF and MKV copy
    // profiles.
    EXPECT_FALSE(IsAudioOnlyProfile(*FindProfile("AU - SUN Audio (*.au)")));
    EXPECT_FALSE(IsAudioOnlyProfile(*FindProfile("BlackBerry AMR Audio (*.amr)")));
    EXPECT_FALSE(IsAudioOnlyProfile(*FindProfile("ASF - Advance Streaming Format (*.asf)")));
    EXPECT_FALSE(IsAudioOnlyProfile(*FindProfile("MKV - Copy All Streams (*.mkv)")));
}

} // namespace
