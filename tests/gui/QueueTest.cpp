// The conversion queue driven through the window: real conversions of small clips, the
// marks of the rows, Start's checks, Stop with both answers, and closing during a batch.
#include "GuiTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include "AdditionalOptions.h"
#include "FileListModel.h"
#include "MediaFixtures.h"

namespace gui_tests {
namespace {

namespace fs = std::filesystem;

// The end text expected when every checked row converted. Ended(AllDone) equal to 1 means the end
// was told once, and 0 means the batch ended some other way.
const QString AllDone = "All Conversions Completed";
// The end text for a two-row batch where one row converted and one failed, whichever of the two
// rows is the broken one.
const QString OneFailed = "1 converted, 1 failed";

// Adds three things to WindowTest: a window ready to convert, the two queue buttons, and a check
// that the controls locked during a batch are usable again.
class QueueTest : public WindowTest {
protected:
    // A window with an output folder and the MP4 profile.
    std::unique_ptr<TMainWindow> ReadyWindow()
    {
        // Output is set from the fixture's Folder before the window gets it, so each test can
        // build the expected output paths from it afterwards.
        auto window = OpenWindow();
        Output = Folder + "/out";
        // The folder must exist before Start, because a missing one makes Start ask whether to
        // create it, which would add a question to Dialogs.
        fs::create_directories(Output);
        ChooseFolder(*window, Output);
        // Every test that keeps this profile expects .mp4 outputs.
        // AudioProfileConvertsWithoutVideo replaces it with WAV.
        Pick(Control<QComboBox>(*window, "ComboOutputFormat"), "MP4 - MPEG4 Video (*.mp4)");
        return window;
    }

    void Start(TMainWindow &Window) { Control<QToolButton>(Window, "ButtonConvert")->click(); }
    void Stop(TMainWindow &Window) { Control<QToolButton>(Window, "ButtonStopConversion")->click(); }

    // Returns WaitUntil's result so callers can ASSERT on it and stop before they read the rows of
    // a batch that has not finished.
    bool WaitForAllDone() { return WaitUntil([this] { return Ended(AllDone) > 0; }); }

    // True only when Convert, Add File and the profile box are all enabled. A running batch makes
    // this false, and its end makes it true again.
    static bool ControlsEnabled(TMainWindow &Window)
    {
        return Control<QToolButton>(Window, "ButtonConvert")->isEnabled() &&
               Control<QToolButton>(Window, "ButtonAddFile")->isEnabled() &&
               Control<QComboBox>(Window, "ComboOutputFormat")->isEnabled();
    }

    // Set by ReadyWindow. Tests that open the window through OpenWindow alone leave it empty and
    // do not use it.
    std::string Output;
};

// Three rows with the middle one unchecked: only the checked rows convert, one after another, and
// the first row's output name clashes with a file already in the folder.
TEST_F(QueueTest, CheckedRowsAreConvertedOneAfterAnother)
{
    auto window = ReadyWindow();
    const QString first = QString::fromStdString(Clip("first.avi"));
    const QString skipped = QString::fromStdString(Clip("skipped.avi"));
    const QString third = QString::fromStdString(Clip("third.avi"));
    AddFiles(*window, {first, skipped, third});
    // Unchecking row 1 means its Progress stays empty and no skipped.mp4 is written.
    window->SetRowChecked(1, false);
    // A file of the first row's name is there already: the new one gets a number.
    { std::ofstream(Output + "/first.mp4") << "older file"; }

    Start(*window);
    // The batch is already active when the click returns, before any conversion has ended, and the
    // controls are locked at once.
    EXPECT_TRUE(window->BatchActive());
    EXPECT_FALSE(ControlsEnabled(*window));
    ASSERT_TRUE(WaitForAllDone());
    QTest::qWait(600);   // the timer stays off: the end is told once

    EXPECT_EQ(window->Row(0).Progress, "Done");
    EXPECT_EQ(window->Row(1).Progress, "");
    EXPECT_EQ(window->Row(2).Progress, "Done");
    EXPECT_EQ(Ended(AllDone), 1);
    EXPECT_TRUE(ControlsEnabled(*window));
    EXPECT_FALSE(window->BatchActive());
    // The overall progress bar is back at 0 once the batch is over.
    EXPECT_EQ(Control<QProgressBar>(*window, "ProgressBar1")->value(), 0);

    // first-1.mp4 is the numbered name given because first.mp4 existed. Each output must open and
    // must hold decodable video and an audio stream.
    for (const char *name : {"first-1.mp4", "third.mp4"}) {
        const testing_support::MediaFacts facts = testing_support::InspectMedia(Output + "/" + name);
        ASSERT_TRUE(facts.Opened) << name << ": " << facts.Error;
        ASSERT_NE(facts.Find("video"), nullptr) << name;
        EXPECT_GT(facts.Find("video")->DecodedUnits, 0) << name;
        EXPECT_NE(facts.Find("audio"), nullptr) << name;
    }
    EXPECT_FALSE(fs::exists(Output + "/skipped.mp4"));
    // 10 bytes is the length of "older file", so the existing file was left as it was rather than
    // replaced.
    EXPECT_EQ(fs::file_size(Output + "/first.mp4"), 10u);
    // The task's reports reached the row and the status bar.
    EXPECT_FALSE(window->Row(0).Frames.empty());
    const QString size = Control<QLabel>(*window, "StatusPanel1")->text();
    // The size is shown as "File Size : <n> KBytes". Only the two ends are checked, so the number
    // itself may vary.
    EXPECT_TRUE(size.startsWith("File Size : ") && size.endsWith(" KBytes")) << size.toStdString();
}

// With Overwrite on, a clashing name is replaced in place instead of being numbered. An unchecked
// last row must not keep the batch from ending.
TEST_F(QueueTest, UncheckedLastRowEndsTheBatchAndOverwriteReplaces)
{
    auto window = ReadyWindow();
    window->OptionsDialog()->CheckBoxOverWrite()->setChecked(true);
    AddFiles(*window, {QString::fromStdString(Clip("clip.avi")), QString::fromStdString(Clip("last.avi"))});
    window->SetRowChecked(1, false);
    { std::ofstream(Output + "/clip.mp4") << "older file"; }

    Start(*window);
    ASSERT_TRUE(WaitForAllDone());
    QTest::qWait(600);
    EXPECT_EQ(window->Row(0).Progress, "Done");
    EXPECT_EQ(window->Row(1).Progress, "");
    EXPECT_EQ(Ended(AllDone), 1);
    // Anything larger than the 10 bytes written above shows that the conversion replaced the old
    // file.
    EXPECT_GT(fs::file_size(Output + "/clip.mp4"), 10u) << "the old file was replaced";
    EXPECT_FALSE(fs::exists(Output + "/clip-1.mp4"));
    EXPECT_FALSE(fs::exists(Output + "/last.mp4"));
}

// A random 4096-byte file cannot be read as media, so its row fails while the second row still
// converts.
TEST_F(QueueTest, UnreadableFileFailsAndTheBatchGoesOn)
{
    auto window = ReadyWindow();
    const std::string broken = Folder + "/broken.avi";
    testing_support::WriteRandomFile(broken, 4096);
    AddFiles(*window, {QString::fromStdString(broken), QString::fromStdString(Clip("good.avi"))});
    // The row is already marked Error when it is added, before Start. After the batch it reads
    // Fail.
    EXPECT_EQ(window->Row(0).Progress, "Error");

    Start(*window);
    // The end says what happened, not that everything was converted.
    ASSERT_TRUE(WaitUntil([this] { return Ended(OneFailed) > 0; }));
    EXPECT_EQ(window->Row(0).Progress, "Fail");
    EXPECT_FALSE(window->RowToolTip(0).isEmpty()) << "a failed row tells why";
    // ... in its Result column too, and no box has to be closed.
    const QString reason = window->Files().data(window->Files().index(0, colResult)).toString();
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(reason.toStdString(), window->Row(0).Message);
    EXPECT_EQ(window->Row(1).Progress, "Done");
    EXPECT_EQ(Ended(AllDone), 0);
    EXPECT_TRUE(Dialogs.Messages.empty());
    EXPECT_TRUE(fs::exists(Output + "/good.mp4"));
}

// Here the failing row is the last one, so the batch has to end after a failure rather than after
// a Done.
TEST_F(QueueTest, UnreadableLastFileEndsTheBatch)
{
    auto window = ReadyWindow();
    const std::string broken = Folder + "/broken.avi";
    testing_support::WriteRandomFile(broken, 4096);
    AddFiles(*window, {QString::fromStdString(Clip("good.avi")), QString::fromStdString(broken)});
    Start(*window);
    ASSERT_TRUE(WaitUntil([this] { return Ended(OneFailed) > 0; }));
    QTest::qWait(600);
    EXPECT_EQ(window->Row(0).Progress, "Done");
    EXPECT_EQ(window->Row(1).Progress, "Fail");
    // After the 600 ms wait, the end text has still been shown exactly once.
    EXPECT_EQ(Ended(OneFailed), 1);
    EXPECT_EQ(Ended(AllDone), 0);
    EXPECT_TRUE(ControlsEnabled(*window));
}

// A 4-second clip keeps the batch running long enough to press Stop during the conversion.
// Answering No leaves the batch and its output whole.
TEST_F(QueueTest, StopAnsweredNoCarriesOn)
{
    auto window = ReadyWindow();
    AddFiles(*window, {QString::fromStdString(Clip("long.avi", 4.0))});
    // This answer is used by the only confirmation in this test, Stop's question.
    Dialogs.ConfirmAnswers = {false};
    Start(*window);
    Stop(*window);
    ASSERT_EQ(Dialogs.Questions.size(), 1u);
    EXPECT_EQ(Dialogs.Questions[0].Text, "Stop all conversions?");
    EXPECT_EQ(Dialogs.Questions[0].Caption, "Confirmation");
    EXPECT_TRUE(window->BatchActive());
    ASSERT_TRUE(WaitForAllDone());
    EXPECT_EQ(window->Row(0).Progress, "Done");
    const testing_support::MediaFacts facts = testing_support::InspectMedia(Output + "/long.mp4");
    ASSERT_NE(facts.Find("video"), nullptr);
    // The output's video runs within half a second of the 4.0 seconds the clip was made with, so
    // the conversion was not cut short.
    EXPECT_NEAR(facts.Find("video")->Duration, 4.0, 0.5);
}

TEST_F(QueueTest, StopAnsweredYesAbortsAndClosingAsksFirst)
{
    auto window = ReadyWindow();
    AddFiles(*window, {QString::fromStdString(Clip("long.avi", 4.0)), QString::fromStdString(Clip("next.avi"))});
    // One file at a time: the second one waits for the first.
    window->OptionsDialog()->ComboSimultaneous()->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand, and
    // listeners see the change as a user's choice.
    emit window->OptionsDialog()->ComboSimultaneous()->activated(1);
    // Answers are used in the order the questions are asked: No to the close question, then Yes to
    // the Stop question further down.
    Dialogs.ConfirmAnswers = {false, true};
    Start(*window);
    // During the batch: closing asks first (answered No here), no clearing, no popup menu.
    EXPECT_FALSE(window->close());
    ASSERT_EQ(Dialogs.Questions.size(), 1u);
    EXPECT_EQ(Dialogs.Questions[0].Text, "Stop all conversions and quit?");
    EXPECT_TRUE(window->isVisible());
    // Clear All during the batch leaves both rows in place.
    window->findChild<QAction *>("ClearAllItems1")->trigger();
    EXPECT_EQ(window->RowCount(), 2);
    EXPECT_FALSE(window->findChild<QMenu *>("File1")->menuAction()->isEnabled());

    Stop(*window);
    ASSERT_EQ(Dialogs.Questions.size(), 2u);
    EXPECT_EQ(Dialogs.Questions[1].Text, "Stop all conversions?");
    // Stopping does not end the batch at once, so the test waits until the batch is over before it
    // checks the controls.
    ASSERT_TRUE(WaitUntil([&] { return !window->BatchActive(); }));
    EXPECT_TRUE(ControlsEnabled(*window));
    EXPECT_FALSE(window->ConversionRunning());
    // The running row is marked Abort. The waiting row never started and keeps an empty mark.
    EXPECT_EQ(window->Row(0).Progress, "Abort");
    QTest::qWait(600);
    EXPECT_EQ(window->Row(1).Progress, "");
    EXPECT_EQ(Ended(AllDone), 0);
    EXPECT_EQ(Ended("0 converted, 1 stopped, 1 not started"), 1) << "the end says what happened";
    EXPECT_FALSE(fs::exists(Output + "/next.mp4"));
    EXPECT_TRUE(window->findChild<QMenu *>("File1")->menuAction()->isEnabled());
    // Once the batch has ended, the window closes.
    EXPECT_TRUE(window->close());
}

TEST_F(QueueTest, StopWithNothingRunningAsksNothing)
{
    auto window = ReadyWindow();
    Stop(*window);
    EXPECT_TRUE(Dialogs.Questions.empty());
    EXPECT_TRUE(ControlsEnabled(*window));
}

// Start checks three things in turn: an empty list, no output folder, and a folder that has
// disappeared. Each refusal leaves the batch off.
TEST_F(QueueTest, StartChecksTheListAndTheFolder)
{
    auto window = OpenWindow();
    Start(*window);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Text, "Please Add Files To Convert!");
    EXPECT_EQ(Dialogs.Messages[0].Caption, "Information");

    AddFiles(*window, {QString::fromStdString(Clip("clip.avi"))});
    Start(*window);
    ASSERT_EQ(Dialogs.Messages.size(), 2u);
    EXPECT_EQ(Dialogs.Messages[1].Text, "Please select an output folder!");
    EXPECT_EQ(Dialogs.FolderHeadlines.size(), 1u) << "the folder browser follows";

    const std::string gone = Folder + "/gone";
    fs::create_directories(gone);
    ChooseFolder(*window, gone);
    // The folder is removed after being chosen, so the window holds a path that no longer exists.
    fs::remove(gone);
    // A missing folder is offered for creation; declined, the old message and the
    // folder browser follow.
    Dialogs.ConfirmAnswers = {false};
    Start(*window);
    ASSERT_EQ(Dialogs.Questions.size(), 1u);
    EXPECT_EQ(Dialogs.Questions[0].Text.toStdString(), "The output folder \"" + gone + "\" does not exist.\nCreate it?");
    ASSERT_EQ(Dialogs.Messages.size(), 3u);
    EXPECT_EQ(Dialogs.Messages[2].Text.toStdString(),
              "The output folder \"" + gone +
                  "\"\n\rdoes not exist or has been deleted!\n\rPlease choose a new output folder.");
    // FolderHeadlines counts folder browsers over the whole test, not only those from this Start.
    EXPECT_EQ(Dialogs.FolderHeadlines.size(), 3u);
    EXPECT_FALSE(window->BatchActive());
    EXPECT_TRUE(ControlsEnabled(*window));
}

// The WAV profile must drop the video: the output has an audio stream and no video stream.
TEST_F(QueueTest, AudioProfileConvertsWithoutVideo)
{
    auto window = ReadyWindow();
    Pick(Control<QComboBox>(*window, "ComboOutputFormat"), "WAV - Waveform Audio (*.wav)");
    AddFiles(*window, {QString::fromStdString(Clip("clip.avi"))});
    Start(*window);
    ASSERT_TRUE(WaitForAllDone());
    EXPECT_EQ(window->Row(0).Progress, "Done");
    const testing_support::MediaFacts facts = testing_support::InspectMedia(Output + "/clip.wav");
    ASSERT_TRUE(facts.Opened) << facts.Error;
    EXPECT_EQ(facts.Find("video"), nullptr);
    EXPECT_NE(facts.Find("audio"), nullptr);
}

} // namespace
} // namespace gui_tests
