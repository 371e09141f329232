// The selected file's trim in the window ("Trim and Tracks..."): the two time fields,
// "Set Start" / "Set End" from the preview, the ranges refused before the run, the list's Duration cell, and a
// trimmed row converting to the cut length.
#include "GuiTestSupport.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>

#include "Discoverer.h"
#include "FileListModel.h"
#include "FileRows.h"
#include "MediaFixtures.h"
#include "PreviewPane.h"
#include "TrimRange.h"

namespace gui_tests {
namespace {

namespace fs = std::filesystem;

class TrimWindowTest : public WindowTest {
protected:
    // The window with one clip of Seconds at 25 pictures a second, its row selected.
    std::unique_ptr<TMainWindow> WindowWithClip(double Seconds)
    {
        auto window = OpenWindow();
        Output = Folder + "/out";
        fs::create_directories(Output);
        ChooseFolder(*window, Output);
        Pick(Control<QComboBox>(*window, "ComboOutputFormat"), "MP4 - H.264 Video (*.mp4)");
        AddFiles(*window, {QString::fromStdString(Clip("clip.avi", Seconds))});
        EXPECT_TRUE(WaitUntil([&] { return window->RowCount() == 1 && !window->AddingFiles(); }));
        Control<QTableView>(*window, "ListView1")->selectRow(0);
        window->findChild<QAction *>("FileSettings1")->trigger();
        EXPECT_TRUE(window->FileSettingsDialog()->isVisible());
        return window;
    }

    // Types Text into the field and ends the editing as Return does.
    void Type(TMainWindow &Window, const char *Field, const QString &Text)
    {
        auto *edit = Control<QLineEdit>(Window, Field);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        if (!Text.isEmpty())
            QTest::keyClicks(edit, Text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    std::string Output;
};

TEST_F(TrimWindowTest, FieldsAreOffWithoutASelectedRow)
{
    auto window = OpenWindow();
    EXPECT_FALSE(Control<QLineEdit>(*window, "EditTrimStart")->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(*window, "ButtonSetEnd")->isEnabled());
}

TEST_F(TrimWindowTest, ATrimmedRowConvertsToTheCutLength)
{
    auto window = WindowWithClip(4);
    Type(*window, "EditTrimStart", "1");
    Type(*window, "EditTrimEnd", "00:00:03");
    EXPECT_EQ(window->Row(0).Settings.Trim, (TTrimRange{1000, 3000}));
    EXPECT_EQ(Control<QLineEdit>(*window, "EditTrimStart")->text(), "00:00:01.000");
    EXPECT_EQ(window->Files().data(window->Files().index(0, colDuration)).toString(), "00:00:01\u201300:00:03");
    EXPECT_TRUE(Dialogs.Messages.empty());

    Control<QToolButton>(*window, "ButtonConvert")->click();
    ASSERT_TRUE(WaitUntil([&] { return Ended("All Conversions Completed") > 0; }));
    const std::string output = window->Row(0).OutputFile;
    ASSERT_TRUE(fs::exists(output)) << output;
    const testing_support::MediaFacts facts = testing_support::InspectMedia(output);
    ASSERT_TRUE(facts.Opened) << facts.Error;
    const testing_support::StreamFacts *video = facts.Find("video");
    ASSERT_NE(video, nullptr);
    // Two seconds at 25 pictures a second, within one picture.
    EXPECT_NEAR(video->DecodedUnits, 50, 1);
    const testing_support::Discovery found = testing_support::Discover(output);
    ASSERT_TRUE(found.Ok) << found.Output;
    EXPECT_NEAR(found.Duration, 2.0, 0.1) << found.Output;
}

TEST_F(TrimWindowTest, ARangeTheFileCannotGiveIsRefusedAndTheRowKeepsItsTrim)
{
    struct TCase {
        QString Start, End;
        QString Says;   // part of the message
    };
    const TCase cases[] = {
        {"5", "", "end"},             // past the file's end (4 s)
        {"3", "2", "start"},          // an end before the start
        {"1:xx", "", "no time"},      // no time at all
    };
    auto window = WindowWithClip(4);
    Type(*window, "EditTrimStart", "0.5");
    const TTrimRange kept{500, -1};
    ASSERT_EQ(window->Row(0).Settings.Trim, kept);
    for (const TCase &entry : cases) {
        SCOPED_TRACE(entry.Start.toStdString() + " / " + entry.End.toStdString());
        Dialogs.Messages.clear();
        auto *start = Control<QLineEdit>(*window, "EditTrimStart");
        auto *end = Control<QLineEdit>(*window, "EditTrimEnd");
        start->setText(entry.Start);
        end->setText(entry.End);
        emit end->editingFinished();
        ASSERT_EQ(Dialogs.Messages.size(), 1u);
        EXPECT_EQ(Dialogs.Messages[0].Icon, TMessageIcon::Warning);
        EXPECT_TRUE(Dialogs.Messages[0].Text.contains(entry.Says, Qt::CaseInsensitive))
            << Dialogs.Messages[0].Text.toStdString();
        EXPECT_EQ(window->Row(0).Settings.Trim, kept);
        EXPECT_EQ(start->text(), "00:00:00.500") << "the fields show the row's trim again";
        EXPECT_EQ(end->text(), "");
    }
    // Emptied fields give the whole file back.
    Type(*window, "EditTrimStart", "");
    EXPECT_FALSE(window->Row(0).Settings.Trim.Trims());
    EXPECT_EQ(window->Files().data(window->Files().index(0, colDuration)).toString(),
              QString::fromStdString(DurationColumn(window->Row(0))));
}

TEST_F(TrimWindowTest, SetStartAndSetEndTakeThePreviewsPosition)
{
    auto window = WindowWithClip(4);
    QMediaPlayer *player = window->Preview()->Player();
    ASSERT_NE(player, nullptr);
    window->Preview()->PlaySelectedFile1Click();
    ASSERT_TRUE(WaitUntil([&] { return player->duration() > 0; }, 30000));
    // While the preview plays, each button takes where it stands at the click.
    const auto take = [&](const char *Button, qint64 After) {
        EXPECT_TRUE(WaitUntil([&] { return player->position() >= After; }, 20000)) << player->position();
        const qint64 before = player->position();
        Control<QPushButton>(*window, Button)->click();
        return std::pair{before, player->position()};
    };
    const auto [startBefore, startAfter] = take("ButtonSetStart", 500);
    const auto [endBefore, endAfter] = take("ButtonSetEnd", startAfter + 500);
    const TTrimRange trim = window->Row(0).Settings.Trim;
    EXPECT_GE(trim.StartMs, startBefore);
    EXPECT_LE(trim.StartMs, startAfter);
    EXPECT_GE(trim.EndMs, endBefore);
    EXPECT_LE(trim.EndMs, endAfter);
    EXPECT_EQ(Control<QLineEdit>(*window, "EditTrimEnd")->text(), QString::fromStdString(TrimTimeText(trim.EndMs)));
    EXPECT_TRUE(Dialogs.Messages.empty());
}

} // namespace
} // namespace gui_tests
