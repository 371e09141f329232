#include <gtest/gtest.h>

#include <set>

#include "ProfileSteps.h"
#include "ProfileTable.h"

namespace {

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

TEST(ProfileTable, DropDownHoldsEveryOfferedProfileOnceBetweenFourSeparators)
{
    const auto &items = OutputFormatItems();
    ASSERT_EQ(items.size(), 47u);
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
    EXPECT_EQ(separators, (std::set<std::size_t>{16, 25, 30, 38}));
    EXPECT_EQ(names.size(), 43u);

    EXPECT_EQ(items[0], "3GP - Mobile Video Format (*.3gp)");
    EXPECT_EQ(items[15], "WMV - Windows Media Video (*.wmv)");
    EXPECT_EQ(items[17], "AAC - Advance Audio Coding (*.aac)");
    EXPECT_EQ(items[26], "iPhone (*.mp4)");
    EXPECT_EQ(items[46], "Zune WMV Windows Media Video (*.wmv)");
}

TEST(ProfileTable, ReservedRowsHaveNoSteps)
{
    std::set<std::string_view> offered(OutputFormatItems().begin(), OutputFormatItems().end());
    int reserved = 0;
    for (const TheAVCodec &row : ProfileTable)
        if (!offered.count(row.DisplayName)) {
            ++reserved;
            EXPECT_EQ(FindProfileStep(row.TypeId), nullptr) << row.DisplayName;
        }
    EXPECT_EQ(reserved, 32);
}

TEST(ProfileTable, SeparatorTextIsFourteenBlanksAndFortyOneHyphens)
{
    EXPECT_EQ(OutputFormatSeparator, std::string(14, ' ') + std::string(41, '-'));
    EXPECT_TRUE(IsOutputFormatSeparator(OutputFormatSeparator));
    EXPECT_TRUE(IsOutputFormatSeparator(std::string(14, ' ') + "----"));
    EXPECT_FALSE(IsOutputFormatSeparator(std::string(13, ' ') + "----"));
    EXPECT_FALSE(IsOutputFormatSeparator("MPEG-1 Movie (*.mpg)"));
}

TEST(ProfileTable, LookupsAreExact)
{
    ASSERT_NE(FindProfile("Apple TV (*.mp4)"), nullptr);
    EXPECT_EQ(FindProfile("Apple TV (*.mp4)")->TypeId, 10);
    EXPECT_EQ(FindProfile("apple tv (*.mp4)"), nullptr);
    EXPECT_EQ(FindProfile("Apple TV  (*.mp4)"), nullptr);
    EXPECT_EQ(FindProfile("Apple TV (*.mp4) "), nullptr);
    EXPECT_EQ(FindProfile(""), nullptr);
    EXPECT_EQ(FindQuality("MP4 - MPEG4 Video (*.mp4)")->VideoRates[2], "1200");
    EXPECT_EQ(FindQuality("mp4 - mpeg4 video (*.mp4)"), nullptr);
}

TEST(ProfileTable, AmrProfilesKeepTheirAudioRatesInBitsPerSecond)
{
    for (int typeId : {0, 1, 69})
        EXPECT_EQ(QualityTable[static_cast<std::size_t>(typeId)].AudioRates,
                  (std::array<std::string_view, 5>{"12200", "7950", "7400", "6700", "4750"}));
    EXPECT_EQ(QualityTable[30].VideoRates, (std::array<std::string_view, 5>{"1200", "512", "384", "256", "128"}));
}

TEST(ProfileTable, AudioOnlyAreExactlyTheEightAudioFormats)
{
    std::vector<std::string_view> audio;
    for (std::string_view item : OutputFormatItems())
        if (IsAudioOnlyProfile(item))
            audio.push_back(item);
    EXPECT_EQ(audio, (std::vector<std::string_view>{
                         "AAC - Advance Audio Coding (*.aac)", "M4A - Mpeg4 Audio File (*.m4a)",
                         "MP2 - Mpeg Layer2 Audio (*.mp2)", "MP3 - Mpeg Layer3 Audio (*.mp3)",
                         "OGG - Ogg Vorbis Audio (*.ogg)", "RA - Real Audio (*.ra)", "WAV - Waveform Audio (*.wav)",
                         "WMA - Windows Media Audio (*.wma)"}));
    EXPECT_FALSE(IsAudioOnlyProfile("AU - SUN Audio (*.au)"));
    EXPECT_FALSE(IsAudioOnlyProfile("BlackBerry AMR Audio (*.amr)"));
    EXPECT_FALSE(IsAudioOnlyProfile("ASF - Advance Streaming Format (*.asf)"));
}

} // namespace
