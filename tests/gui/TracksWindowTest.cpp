// The current file's tracks in the "Trim and Tracks" dialog: its audio and subtitle
// tracks listed with their labels, the choice kept in the row, and a track unchecked
// there missing from the output (judged by the libraries and by GStreamer's discoverer).
#include "GuiTestSupport.h"

#include <QAction>
#include <QGroupBox>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

#include <filesystem>

#include "Discoverer.h"
#include "MediaFixtures.h"
#include "MediaLibraries.h"
#include "TestSupport.h"

namespace gui_tests {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// Fixture for both tests below; its Source writes the three-track clip into the test's own Folder,
// and each test calls it only after OpenWindow.
class TracksWindowTest : public WindowTest {
protected:
    // An English and a German voice and French SubRip subtitles, in Matroska; 2 s.
    std::string Source()
    {
        // The libraries are bound before MakeClip uses them; EXPECT is used instead of ASSERT
        // because an ASSERT cannot appear in a function that returns a value.
        EXPECT_TRUE(binding::LoadMediaLibraries(CommonFolder()));
        const ClipSpec recipe = TwoVoicesClip();
        const std::string path = Folder + "/voices.mkv";
        // MakeClip answers with error text, so an empty string means the clip was written; the
        // path is returned either way.
        EXPECT_EQ(MakeClip(path, recipe), "");
        return path;
    }
};

TEST_F(TracksWindowTest, ATrackUncheckedInTheDialogIsMissingFromTheOutput)
{
    auto window = OpenWindow();
    const std::string output = Folder + "/out";
    fs::create_directories(output);
    ChooseFolder(*window, output);
    // Matroska can carry SubRip subtitles, so their absence in the output comes from the unchecked
    // track rather than from the container.
    Pick(Control<QComboBox>(*window, "ComboOutputFormat"), "MKV - Matroska H.264 Video (*.mkv)");
    AddFiles(*window, {QString::fromStdString(Source())});
    // The wait covers both the row and its two audio tracks, so the dialog below is filled from a
    // row whose tracks are already known.
    ASSERT_TRUE(WaitUntil([&] { return window->RowCount() == 1 && window->Row(0).AudioTracks.size() == 2; }));
    Control<QTableView>(*window, "ListView1")->selectRow(0);
    // The dialog is opened with the row selected, so its tracks group shows that row.
    window->findChild<QAction *>("FileSettings1")->trigger();

    auto *group = Control<QGroupBox>(*window, "GroupTracks");
    auto *tree = Control<QTreeWidget>(*window, "TreeTracks");
    ASSERT_TRUE(group->isEnabled());
    EXPECT_FALSE(group->isChecked()) << "no choice yet: the profile's own tracks";
    // One top-level item per kind, audio at 0 and subtitles at 1, with each track as a child; the
    // columns read here are the language code (1), the title (2), the codec name (3), and at
    // column 4 the text "2" for the English voice.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem *audio = tree->topLevelItem(0);
    QTreeWidgetItem *subtitles = tree->topLevelItem(1);
    ASSERT_EQ(audio->childCount(), 2);
    ASSERT_EQ(subtitles->childCount(), 1);
    EXPECT_EQ(audio->child(1)->text(1), "deu");
    EXPECT_EQ(audio->child(1)->text(2), "Deutsch");
    EXPECT_EQ(audio->child(0)->text(4), "2");
    EXPECT_EQ(subtitles->child(0)->text(3), "subrip");

    // The group is checked first, since only then do the check boxes become a choice stored in the
    // row.
    group->setChecked(true);
    audio->child(1)->setCheckState(0, Qt::Unchecked);
    subtitles->child(0)->setCheckState(0, Qt::Unchecked);
    // A reference into the row, so each check below is seen at once without reading the row again.
    const TTrackChoices &kept = window->Row(0).Settings.Tracks;
    EXPECT_EQ(kept.Audio.Mode, TTrackChoiceMode::Picked);
    // The English voice is the only audio pick left, stored as {1, {}}; unchecking the single
    // subtitle track sets that mode to None, not to an empty pick list.
    EXPECT_EQ(kept.Audio.Picks, (std::vector<TTrackPick>{{1, {}}}));
    EXPECT_EQ(kept.Subtitles.Mode, TTrackChoiceMode::None);
    EXPECT_FALSE(kept.Burn.has_value());

    Control<QToolButton>(*window, "ButtonConvert")->click();
    // On a timeout the row's Message is printed, to show why the conversion did not end.
    ASSERT_TRUE(WaitUntil([&] { return Ended("All Conversions Completed") > 0; })) << window->Row(0).Message;
    const std::string converted = window->Row(0).OutputFile;
    const MediaFacts facts = InspectMedia(converted);
    ASSERT_TRUE(facts.Opened) << facts.Error;
    const std::vector<const StreamFacts *> voices = facts.All("audio");
    ASSERT_EQ(voices.size(), 1u);
    // The remaining voice has to be "eng", which shows that the German track is the one dropped.
    EXPECT_EQ(voices[0]->Language, "eng");
    EXPECT_TRUE(facts.All("subtitle").empty());
    const Discovery found = Discover(converted);
    ASSERT_TRUE(found.Ok) << found.Output;
    EXPECT_EQ(found.Count("audio"), 1) << found.Output;
    EXPECT_EQ(found.Count("subtitles"), 0) << found.Output;

    // Off again: no choice, the row back to the profile's own tracks.
    group->setChecked(false);
    // Given() is false here: unchecking the group clears the row's choice, not only the tree's
    // marks.
    EXPECT_FALSE(window->Row(0).Settings.Tracks.Given());
}

TEST_F(TracksWindowTest, TheBurntTrackIsKeptAndShownAgain)
{
    auto window = OpenWindow();
    AddFiles(*window, {QString::fromStdString(Source())});
    // The wait is on the subtitle track, because the burn combo box is built from it.
    ASSERT_TRUE(WaitUntil([&] { return window->RowCount() == 1 && window->Row(0).SubtitleTracks.size() == 1; }));
    Control<QTableView>(*window, "ListView1")->selectRow(0);
    window->findChild<QAction *>("FileSettings1")->trigger();
    auto *group = Control<QGroupBox>(*window, "GroupTracks");
    auto *burn = Control<QComboBox>(*window, "ComboBurnSubtitles");
    group->setChecked(true);
    // One entry more than the file's single subtitle track; the French track sits at index 1.
    ASSERT_EQ(burn->count(), 2);
    EXPECT_TRUE(burn->itemText(1).contains("fra")) << burn->itemText(1).toStdString();
    PickIndex(burn, 1);
    ASSERT_TRUE(window->Row(0).Settings.Tracks.Burn.has_value());
    EXPECT_EQ(*window->Row(0).Settings.Tracks.Burn, (TTrackPick{1, {}}));
    // Away and back: the dialog shows the row's choice.
    Control<QTableView>(*window, "ListView1")->clearSelection();
    // Clearing the selection leaves no row to edit, so the group is disabled.
    EXPECT_FALSE(group->isEnabled());
    Control<QTableView>(*window, "ListView1")->selectRow(0);
    EXPECT_TRUE(group->isChecked());
    EXPECT_EQ(burn->currentIndex(), 1);
    // No audio track was unchecked, so the first voice is still shown checked when the row comes
    // back.
    EXPECT_EQ(Control<QTreeWidget>(*window, "TreeTracks")->topLevelItem(0)->child(0)->checkState(0), Qt::Checked);
}

} // namespace
} // namespace gui_tests
