// The selected profile is the row whose id the selected item of the format list
// carries. The item's text is a label: a translation or a rewording may change it, and
// nothing stops two items from reading alike. The cases below change only the labels of
// a fresh list (the profile table stays as it is) and check that everything that acts on
// the selected profile (its lists and limits, the quality preset, the task's options, a
// preset, a row's settings, the panel's memory) still acts on the row the item stands for.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "EncodingOptions.h"
#include "FileRowSettings.h"
#include "PanelMemory.h"
#include "Presets.h"
#include "ProfileChoices.h"
#include "ProfileTable.h"
#include "TaskOptions.h"

namespace {

int IndexOfId(const TProfileChoices &Choices, std::string_view Id)
{
    const auto &values = Choices.ComboOutputFormat.Values;
    const auto found = std::find(values.begin(), values.end(), choices::TValue{choices::TProfileId{Id}});
    return found == values.end() ? -1 : static_cast<int>(found - values.begin());
}

// What the selected profile decides, in one line, so that two states compare at once.
std::string Outcome(const TProfileChoices &Choices)
{
    std::ostringstream line;
    const TheAVCodec *profile = Choices.SelectedProfile();
    line << "profile=" << (profile ? profile->Id : "none") << " extension=" << Choices.OutputExtension
         << " size-enabled=" << Choices.ComboVideoSize.Enabled << " codec-enabled=" << Choices.ComboAudioCodec.Enabled
         << " video-rate=" << Choices.ComboVideoBitrate.Text() << " audio-rate=" << Choices.ComboAudioBitrate.Text();
    TOutputOptions options;
    ResetOutputOptions(options);
    FillProfileOptions(Choices, options, TSourceFacts{1920, 1080, 8});
    line << " | vcodec=" << options.VideoCodec << " acodec=" << options.AudioCodec
         << " novideo=" << options.DisableVideo << " vbit=" << options.VideoBitrate << " crf=" << options.VideoQuality
         << " abit=" << options.AudioBitrate << " hz=" << options.AudioSampleRate << " ch=" << options.AudioChannels
         << " all-tracks=" << options.KeepAllTracks;
    line << " | preset=" << CapturePreset("p", Choices, DefaultVolumePosition, false).ProfileId
         << " row=" << CaptureSettings(Choices, DefaultVolumePosition).Profile;
    TPanelMemory memory;
    memory.Remember(Choices);
    line << " memory=" << (memory.Profiles.size() == 1 ? memory.Profiles.begin()->first : "?");
    return line.str();
}

// The list as a user leaves it after picking the item at Index: the change handler,
// then the quality preset.
void Pick(TProfileChoices &Choices, int Index)
{
    Choices.ComboOutputFormat.SetItemIndex(Index);
    ASSERT_TRUE(Choices.ComboOutputFormatChange());
    Choices.ApplyQualityPreset();
}

std::string PlainOutcome(std::string_view Id)
{
    TProfileChoices plain;
    EXPECT_TRUE(plain.SelectProfile(*FindProfileById(Id))) << Id;
    plain.ApplyQualityPreset();
    return Outcome(plain);
}

struct TRelabel {
    const char *Name;
    std::string_view Id;        // the profile picked
    std::string_view Borrowed;  // whose label its item is given; empty: Label
    std::string_view Label;
    bool EveryItem = false;     // every profile's item gets the label
};

const TRelabel Relabels[] = {
    // A video profile labelled like an audio one, and the other way round.
    {"VideoItemReadsLikeMp3", "mp4-mpeg4", "mp3", {}},
    {"AudioItemReadsLikeMpeg4", "mp3", "mp4-mpeg4", {}},
    // A copy profile labelled like one that re-encodes, a modern one like an original.
    {"CopyItemReadsLikeMatroskaH264", "mkv-copy", "mkv-h264", {}},
    {"Vp9ItemReadsLike3gp", "webm-vp9", "3gp", {}},
    // A translation, and a list whose labels say nothing at all.
    {"TranslatedLabel", "mp4-h264", {}, "MP4 \u2013 H.264-Video (*.mp4)"},
    {"EveryItemReadsAlike", "opus", {}, "Profil", true},
};

void PrintTo(const TRelabel &Case, std::ostream *Out) { *Out << Case.Name; }

class SelectedProfile : public testing::TestWithParam<TRelabel> {};

TEST_P(SelectedProfile, IsTheRowOfTheItemsIdWhateverItsLabelReads)
{
    const TRelabel &c = GetParam();
    TProfileChoices choices;
    const int index = IndexOfId(choices, c.Id);
    ASSERT_GE(index, 0);
    const std::string label(c.Borrowed.empty() ? c.Label : FindProfileById(c.Borrowed)->DisplayName);
    if (c.EveryItem) {
        for (int i = 0; i < choices.ComboOutputFormat.Count(); ++i)
            if (!IsOutputFormatSeparator(choices.ComboOutputFormat.Items[static_cast<std::size_t>(i)]))
                choices.ComboOutputFormat.Items[static_cast<std::size_t>(i)] = label;
    } else {
        choices.ComboOutputFormat.Items[static_cast<std::size_t>(index)] = label;
    }

    Pick(choices, index);
    EXPECT_EQ(choices.ComboOutputFormat.Text(), label) << "the list still shows the label";
    ASSERT_NE(choices.SelectedProfile(), nullptr);
    EXPECT_EQ(choices.SelectedProfile()->Id, c.Id);
    const std::string expected = PlainOutcome(c.Id);
    EXPECT_EQ(Outcome(choices), expected);
    // The same through SelectProfile, from another profile of the relabelled list.
    Pick(choices, IndexOfId(choices, c.Id == "wav" ? "mp3" : "wav"));
    ASSERT_TRUE(choices.SelectProfile(*FindProfileById(c.Id)));
    choices.ApplyQualityPreset();
    EXPECT_EQ(choices.ComboOutputFormat.ItemIndex, index);
    EXPECT_EQ(Outcome(choices), expected);
    // Had the label been looked up, the borrowed profile would have decided instead.
    if (!c.Borrowed.empty()) {
        EXPECT_NE(PlainOutcome(c.Borrowed), expected) << "the case must tell the two profiles apart";
    }
}

INSTANTIATE_TEST_SUITE_P(Relabelled, SelectedProfile, testing::ValuesIn(Relabels),
                         [](const testing::TestParamInfo<TRelabel> &Info) { return std::string(Info.param.Name); });

TEST(SelectedProfileItems, EachOfferedItemCarriesTheIdOfTheRowItShowsAndSeparatorsNone)
{
    TProfileChoices choices;
    ASSERT_EQ(choices.ComboOutputFormat.Count(), static_cast<int>(OutputFormatItemCount));
    std::vector<const TheAVCodec *> inOrder;
    for (int i = 0; i < choices.ComboOutputFormat.Count(); ++i) {
        const std::string &text = choices.ComboOutputFormat.Items[static_cast<std::size_t>(i)];
        SCOPED_TRACE(text);
        EXPECT_EQ(text, OutputFormatItems()[static_cast<std::size_t>(i)]);
        choices.ComboOutputFormat.SetItemIndex(i);
        if (IsOutputFormatSeparator(text)) {
            EXPECT_TRUE(std::holds_alternative<choices::TNoValue>(choices.ComboOutputFormat.Value()));
            EXPECT_EQ(choices.SelectedProfile(), nullptr);
            continue;
        }
        const TheAVCodec *row = choices.SelectedProfile();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->DisplayName, text);
        inOrder.push_back(row);
    }
    EXPECT_EQ(inOrder, OfferedProfileRows());
    choices.ComboOutputFormat.SetItemIndex(-1);
    EXPECT_EQ(choices.SelectedProfile(), nullptr);
}

TEST(SelectedProfileItems, SelectProfileTakesOnlyOfferedRowsAndKeepsTheSelectionOtherwise)
{
    TProfileChoices choices;
    ASSERT_TRUE(choices.SelectProfile(*FindProfileById("flv")));
    const int flv = choices.ComboOutputFormat.ItemIndex;
    EXPECT_EQ(choices.OutputExtension, "FLV");
    // Rows the drop-down never offers have no id and no item.
    for (std::string_view reserved : {"345 (*.mp4)", "AU - SUN Audio (*.au)", "DVD - VOB (*.vob)"}) {
        EXPECT_FALSE(choices.SelectProfile(*FindProfile(reserved))) << reserved;
        EXPECT_EQ(choices.ComboOutputFormat.ItemIndex, flv);
        EXPECT_EQ(choices.SelectedProfile()->Id, "flv");
    }
    // A separator picked puts the profile back.
    choices.ComboOutputFormat.SetItemIndex(16);
    EXPECT_FALSE(choices.ComboOutputFormatChange());
    EXPECT_EQ(choices.ComboOutputFormat.ItemIndex, flv);
    EXPECT_EQ(choices.SelectedProfile()->Id, "flv");
}

} // namespace
