// Several conversions at once in the window: rows progressing together, the next file
// when one ends, Stop with valid partial files, and what the window says meanwhile
// (status bar, progress bar, title, speed and time left, the activity log).
#include "GuiTestSupport.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <filesystem>

#include "AdditionalOptions.h"
#include "Discoverer.h"
#include "FileListModel.h"
#include "MediaFixtures.h"

namespace gui_tests {
namespace {

namespace fs = std::filesystem;

// Fixture whose windows convert to MP4 into an out folder below the test's scratch folder, with a
// chosen number of simultaneous conversions.
class BatchWindowTest : public WindowTest {
protected:
    std::unique_ptr<TMainWindow> ReadyWindow(int Simultaneous)
    {
        auto window = OpenWindow();
        // The folder is created before it is chosen, so Start never asks about a missing output
        // folder.
        Output = Folder + "/out";
        fs::create_directories(Output);
        ChooseFolder(*window, Output);
        Pick(Control<QComboBox>(*window, "ComboOutputFormat"), "MP4 - MPEG4 Video (*.mp4)");
        // The simultaneous count is picked by the combo box's index, not its text.
        PickIndex(window->OptionsDialog()->ComboSimultaneous(), Simultaneous);
        // Reports come often, so that every running row shows its progress.
        window->Transcor().SetProgressInterval(100);
        return window;
    }

    // True once a running row shows a real percentage such as "37%"; "0%", a lone "%", "Done" or
    // an empty text do not count, so waiting on it means the row has truly advanced.
    static bool ShowsPercentage(const TFileRow &Row)
    {
        return Row.State == TRowState::Running && Row.Progress.size() > 1 && Row.Progress.back() == '%' &&
               Row.Progress != "0%";
    }

    // Clicks the toolbar's convert button as a user would.
    void Start(TMainWindow &Window) { Control<QToolButton>(Window, "ButtonConvert")->click(); }

    // The out folder chosen by ReadyWindow; tests use it to check where outputs land and what the
    // settings store keeps.
    std::string Output;
};

TEST_F(BatchWindowTest, ThreeFilesTwoAtOnceThenStop)
{
    auto window = ReadyWindow(2);
    // A 4 s clip and two 16 s ones: the short one ends while the long one still runs, which frees
    // a slot for the third.
    AddFiles(*window, {QString::fromStdString(LongClip("short.avi", 4)), QString::fromStdString(LongClip("long.avi", 16)),
                       QString::fromStdString(LongClip("third.avi", 16))});
    // Connected before Start so that no signal of the batch is missed; entries arrive in signal
    // order.
    std::vector<std::pair<bool, int>> order;   // (started, row) as the batch told them
    QObject::connect(&window->Batch(), &TConversionBatch::fileStarted, window.get(),
                     [&](int Row) { order.push_back({true, Row}); });
    QObject::connect(&window->Batch(), &TConversionBatch::fileEnded, window.get(),
                     [&](int Row) { order.push_back({false, Row}); });
    EXPECT_FALSE(Control<QToolButton>(*window, "ButtonStopConversion")->isEnabled()) << "nothing to stop yet";

    Start(*window);
    EXPECT_TRUE(Control<QToolButton>(*window, "ButtonStopConversion")->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(*window, "ButtonStopSmall")->isEnabled());
    // While a batch runs the output folder can be changed neither by the browser nor by typing.
    EXPECT_FALSE(Control<QToolButton>(*window, "ButtonOutputFolder")->isEnabled());
    EXPECT_FALSE(Control<QLineEdit>(*window, "EditOutputFolder")->isEnabled());

    // Two rows progress together, each with its own speed and time left; while the first
    // two run, the third waits (asked here, where both are seen running: the short one may
    // end before the long one has a time left, on a slow machine).
    ASSERT_TRUE(WaitUntil([&] { return ShowsPercentage(window->Row(0)) && ShowsPercentage(window->Row(1)); }));
    // The third row has not started yet, so its progress text is still empty.
    EXPECT_EQ(window->Row(2).Progress, "");
    const QString state = Control<QLabel>(*window, "StatusPanel0")->text();
    // Files are counted from 1 in the status text, and both running files are named.
    EXPECT_EQ(state, "Converting 1, 2 of 3: short.avi, long.avi");
    EXPECT_TRUE(window->windowTitle().endsWith("% - Quillon")) << window->windowTitle().toStdString();
    EXPECT_TRUE(Control<QProgressBar>(*window, "ProgressBar1")->isTextVisible());
    EXPECT_TRUE(Control<QLabel>(*window, "StatusPanel2")->text().contains("elapsed"));
    // A separate wait, because the long row's speed and time left may come only after its first
    // percentage.
    ASSERT_TRUE(WaitUntil([&] { return !window->Row(1).Speed.empty() && !window->Row(1).TimeLeft.empty(); }));

    // The third starts when the short one ends, beside the long one.
    ASSERT_TRUE(WaitUntil([&] { return ShowsPercentage(window->Row(2)); }));
    EXPECT_EQ(window->Row(0).Progress, "Done");
    // The first two entries are the starts of rows 0 and 1; the third must be row 0 ending and the
    // fourth row 2 starting, so the waiting row takes the slot only after the short one has ended.
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(order[2], std::make_pair(false, 0));
    EXPECT_EQ(order[3], std::make_pair(true, 2));

    // Stop asks once and stops both running files.
    Dialogs.ConfirmAnswers = {true};
    Control<QToolButton>(*window, "ButtonStopConversion")->click();
    EXPECT_EQ(Dialogs.Questions.size(), 1u);
    // Stopping is not immediate, so wait until the batch is no longer active.
    ASSERT_TRUE(WaitUntil([&] { return !window->BatchActive(); }));
    EXPECT_EQ(window->Row(0).Progress, "Done");
    // Stopped rows read "Abort", yet each partial output must open, hold decoded video shorter
    // than the 16 s source and pass discovery.
    for (int row : {1, 2}) {
        EXPECT_EQ(window->Row(row).Progress, "Abort") << row;
        const std::string partial = window->Row(row).OutputFile;
        const testing_support::MediaFacts facts = testing_support::InspectMedia(partial);
        ASSERT_TRUE(facts.Opened) << partial << ": " << facts.Error;
        ASSERT_NE(facts.Find("video"), nullptr);
        EXPECT_GT(facts.Find("video")->DecodedUnits, 0);
        EXPECT_LT(facts.Find("video")->Duration, 15.0) << "stopped before its end";
        const testing_support::Discovery found = testing_support::Discover(partial);
        EXPECT_TRUE(found.Ok) << found.Error;
    }
    // Exactly one end summary, giving the count of each outcome.
    EXPECT_EQ(Ended("1 converted, 2 stopped"), 1);
    EXPECT_EQ(Control<QLabel>(*window, "StatusPanel0")->text(), "1 converted, 2 stopped");
    // With no batch running the title loses its percentage.
    EXPECT_EQ(window->windowTitle(), "Quillon");
    EXPECT_FALSE(Control<QToolButton>(*window, "ButtonStopConversion")->isEnabled());
    EXPECT_TRUE(Control<QToolButton>(*window, "ButtonOutputFolder")->isEnabled());
}

TEST_F(BatchWindowTest, ResultsStayWhenFilesAreAddedOrRemoved)
{
    auto window = ReadyWindow(1);
    const std::string broken = Folder + "/broken.avi";
    // Random bytes under an .avi name, so this row fails while the two clips convert.
    testing_support::WriteRandomFile(broken, 4096);
    AddFiles(*window, {QString::fromStdString(Clip("clip.avi")), QString::fromStdString(broken),
                       QString::fromStdString(Clip("gone.avi"))});
    Start(*window);
    // The first batch ends with two converted and one failed.
    ASSERT_TRUE(WaitUntil([&] { return Ended("2 converted, 1 failed") == 1; }));
    EXPECT_EQ(Control<QLabel>(*window, "StatusPanel0")->text(), "2 converted, 1 failed");
    // Copies taken now, to compare with the rows after the list has changed.
    const TFileRow done = window->Row(0);
    const TFileRow failed = window->Row(1);
    ASSERT_EQ(done.Progress, "Done");
    ASSERT_EQ(failed.Progress, "Fail");
    EXPECT_FALSE(done.Frames.empty());

    // Adding a file and removing another leave every other row's result as it was.
    AddFiles(*window, {QString::fromStdString(Clip("second.avi"))});
    // The rows are now clip, broken, gone and second; selecting index 2 removes gone.avi and
    // leaves three rows.
    Control<QTableView>(*window, "ListView1")->selectRow(2);
    Control<QToolButton>(*window, "ButtonRemoveFile")->click();
    ASSERT_EQ(window->RowCount(), 3);
    // Looked up by file name, since removing a row may shift the positions.
    for (const TFileRow &before : {done, failed}) {
        const auto found = std::find_if(window->Files().Rows().begin(), window->Files().Rows().end(),
                                        [&](const TFileRow &Row) { return Row.FileName == before.FileName; });
        ASSERT_NE(found, window->Files().Rows().end());
        EXPECT_EQ(found->Progress, before.Progress);
        EXPECT_EQ(found->Frames, before.Frames);
        EXPECT_EQ(found->Message, before.Message);
        EXPECT_EQ(found->OutputFile, before.OutputFile);
    }
    // second.avi now sits at index 2 and has not been converted.
    EXPECT_EQ(window->Row(2).Progress, "");

    // Start converts what waits: the new file only.
    Start(*window);
    // Only the new file converts; the earlier Done and Fail rows are not run again.
    ASSERT_TRUE(WaitUntil([&] { return Ended("All Conversions Completed") == 1; }));
    EXPECT_EQ(window->Row(2).Progress, "Done");
    EXPECT_EQ(window->Row(0).OutputFile, done.OutputFile) << "not converted again";

    // Only "Clear Finished" takes the results away.
    window->findChild<QAction *>("ClearFinished1")->trigger();
    EXPECT_EQ(window->RowCount(), 0);
}

TEST_F(BatchWindowTest, ABatchWithNothingCheckedEndsWithAFreshStatus)
{
    auto window = ReadyWindow(1);
    AddFiles(*window, {QString::fromStdString(Clip("clip.avi"))});
    Start(*window);
    ASSERT_TRUE(WaitUntil([&] { return Ended("All Conversions Completed") == 1; }));
    EXPECT_EQ(Control<QLabel>(*window, "StatusPanel0")->text(), "1 converted");
    // With its only row unchecked, the second Start has nothing to convert yet still ends a batch;
    // the size panel then reads 0 KBytes instead of the first batch's size, and the row keeps its
    // Done.
    window->Files().SetChecked(0, false);
    Start(*window);
    ASSERT_TRUE(WaitUntil([&] { return Ended("All Conversions Completed") == 2; }));
    EXPECT_EQ(Control<QLabel>(*window, "StatusPanel1")->text(), "File Size : 0 KBytes");
    EXPECT_EQ(window->Row(0).Progress, "Done");
}

TEST_F(BatchWindowTest, AFailedRowTellsWhyInTheActivityLog)
{
    // Two at once, so the broken file fails while the good one is converting.
    auto window = ReadyWindow(2);
    const std::string broken = Folder + "/broken.avi";
    testing_support::WriteRandomFile(broken, 4096);
    AddFiles(*window, {QString::fromStdString(broken), QString::fromStdString(Clip("good.avi"))});
    Start(*window);
    ASSERT_TRUE(WaitUntil([&] { return !window->BatchActive(); }));
    ASSERT_EQ(window->Row(0).Progress, "Fail");

    // The activity log action shows a read-only pane that follows the selected row.
    QAction *log = window->findChild<QAction *>("ActivityLog1");
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->isEnabled());
    log->trigger();
    auto *pane = window->findChild<QPlainTextEdit *>("LogView");
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_TRUE(pane->isReadOnly());
    Control<QTableView>(*window, "ListView1")->selectRow(0);
    // The failed row's log holds "Fail: " followed by the same message the row keeps.
    EXPECT_TRUE(pane->toPlainText().contains(QString::fromStdString("Fail: " + window->Row(0).Message)))
        << pane->toPlainText().toStdString();
    // The finished file's log holds the engine's messages about it.
    Control<QTableView>(*window, "ListView1")->selectRow(1);
    EXPECT_FALSE(pane->toPlainText().isEmpty());
    EXPECT_FALSE(pane->toPlainText().contains("Fail:"));
    // A second trigger of the same action hides the pane.
    log->trigger();
    EXPECT_FALSE(pane->isVisible());
}

TEST_F(BatchWindowTest, AFinishedFileWithANoticeShowsAMarkAndTheReason)
{
    auto window = ReadyWindow(1);
    AddFiles(*window, {QString::fromStdString(Clip("clip.avi"))});
    TFileListModel &files = window->Files();
    // The row states are set directly on the model, without a conversion: a Done end with a
    // message gets an icon in the progress column and the message as its tooltip.
    files.MarkRunning(0, Output + "/clip.mp4");
    files.MarkEnded(0, TRowState::Done, "Input ended at 00:00:10 of 00:00:30");
    const QModelIndex progress = files.index(0, colProgress);
    EXPECT_EQ(files.data(progress).toString(), "Done");
    EXPECT_FALSE(files.data(progress, Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(window->RowToolTip(0), "Input ended at 00:00:10 of 00:00:30");
    // An empty message leaves no decoration data at all, not a null icon.
    files.MarkEnded(0, TRowState::Done, "");
    EXPECT_FALSE(files.data(progress, Qt::DecorationRole).isValid());
}

TEST_F(BatchWindowTest, ClosingDuringABatchStopsItAndKeepsValidFiles)
{
    auto window = ReadyWindow(2);
    AddFiles(*window, {QString::fromStdString(LongClip("long.avi", 16))});
    Start(*window);
    ASSERT_TRUE(WaitUntil([&] { return ShowsPercentage(window->Row(0)); }));
    // Taken while the row runs, to inspect the partial file after the window has gone.
    const std::string partial = window->Row(0).OutputFile;
    Dialogs.ConfirmAnswers = {true};
    // The queued answer accepts the question, close succeeds and the batch has stopped by the time
    // close returns.
    EXPECT_TRUE(window->close());
    ASSERT_EQ(Dialogs.Questions.size(), 1u);
    EXPECT_EQ(Dialogs.Questions[0].Text, "Stop all conversions and quit?");
    EXPECT_FALSE(window->BatchActive());
    const testing_support::MediaFacts facts = testing_support::InspectMedia(partial);
    ASSERT_TRUE(facts.Opened) << facts.Error;
    ASSERT_NE(facts.Find("video"), nullptr);
    EXPECT_GT(facts.Find("video")->DecodedUnits, 0);
    // The window does not report an end summary for the batch it stops while closing.
    EXPECT_TRUE(EndSummaries.empty()) << "no end summary for a window that is going";
    // The chosen output folder is in the settings store after the close.
    EXPECT_EQ(Store()->value("Output Folder").toString().toStdString(), Output);
}

} // namespace
} // namespace gui_tests
