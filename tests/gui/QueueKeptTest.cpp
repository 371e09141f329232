// The list kept across restarts, driven through the real window: rows with their own
// settings and results come back after a restart, a damaged list file is put aside, and
// a program killed in the middle of a batch leaves no unfinished output behind and
// converts the file again after the restart. Also the settings of each row: the panel
// shows the selected row's, a change reaches the selected rows only, and rows move.
#include "GuiTestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include "AdditionalOptions.h"
#include "ConversionQueueFile.h"
#include "FileListModel.h"
#include "FileRows.h"
#include "MediaFixtures.h"

namespace gui_tests {
namespace {

namespace fs = std::filesystem;

const QString AllDone = "All Conversions Completed";
constexpr char ChildFolderVariable[] = "QUILLON_QUEUE_CHILD_FOLDER";
constexpr char Mp4Profile[] = "MP4 - MPEG4 Video (*.mp4)";
constexpr char WavProfile[] = "WAV - Waveform Audio (*.wav)";

class QueueKeptTest : public WindowTest {
protected:
    std::unique_ptr<TMainWindow> ReadyWindow(int Simultaneous = 1)
    {
        auto window = OpenWindow();
        Output = Folder + "/out";
        fs::create_directories(Output);
        ChooseFolder(*window, Output);
        Pick(Control<QComboBox>(*window, "ComboOutputFormat"), Mp4Profile);
        PickIndex(window->OptionsDialog()->ComboSimultaneous(), Simultaneous);
        window->Transcor().SetProgressInterval(100);
        return window;
    }

    void Start(TMainWindow &Window) { Control<QToolButton>(Window, "ButtonConvert")->click(); }
    void Select(TMainWindow &Window, int Row) { Control<QTableView>(Window, "ListView1")->selectRow(Row); }
    std::string QueueFile() const { return Folder + "/state/quillon/queue.json"; }

    std::string Output;
};

TEST_F(QueueKeptTest, TheListComesBackAfterARestartWithEachRowsSettingsAndResult)
{
    const QString first = QString::fromStdString(Clip("first.avi"));
    const QString second = QString::fromStdString(Clip("second.avi"));
    const QString third = QString::fromStdString(Clip("third.avi"));
    {
        auto window = ReadyWindow();
        AddFiles(*window, {first, second, third});
        // The second row converts to WAV, the first at the highest video quality; the
        // third keeps what the panel showed when it was added.
        Select(*window, 1);
        Pick(Control<QComboBox>(*window, "ComboOutputFormat"), WavProfile);
        Select(*window, 0);
        EXPECT_EQ(Control<QComboBox>(*window, "ComboOutputFormat")->currentText(), Mp4Profile)
            << "the panel shows the selected row's settings";
        Pick(Control<QComboBox>(*window, "ComboVideoQuality"), "Highest");
        Select(*window, 1);
        EXPECT_EQ(Control<QComboBox>(*window, "ComboOutputFormat")->currentText(), WavProfile);
        EXPECT_EQ(window->Row(0).Settings.VideoQuality, "Highest");
        EXPECT_EQ(ProfileDisplayName(window->Row(1).Settings.Profile), WavProfile);
        EXPECT_EQ(window->Row(1).Output, "WAV");
        EXPECT_EQ(ProfileDisplayName(window->Row(2).Settings.Profile), Mp4Profile);
        EXPECT_EQ(window->Row(2).Settings.VideoQuality, "Normal");
        EXPECT_EQ(window->Files().data(window->Files().index(1, colProfile)).toString(), "WAV - Waveform Audio");
        window->SetRowChecked(2, false);

        Start(*window);
        ASSERT_TRUE(WaitUntil([&] { return Ended(AllDone) == 1; }));
        ASSERT_EQ(window->Row(0).Progress, "Done");
        ASSERT_EQ(window->Row(1).Progress, "Done");
        EXPECT_TRUE(fs::exists(Output + "/first.mp4"));
        EXPECT_TRUE(fs::exists(Output + "/second.wav"));
        window->close();
    }
    ASSERT_TRUE(fs::exists(QueueFile()));

    auto window = OpenWindow();
    ASSERT_EQ(window->RowCount(), 3);
    EXPECT_EQ(window->Row(0).FileName, first.toStdString());
    EXPECT_EQ(window->Row(0).Progress, "Done");
    EXPECT_EQ(window->Row(0).OutputFile, Output + "/first.mp4");
    EXPECT_EQ(window->Row(0).Settings.VideoQuality, "Highest");
    EXPECT_EQ(window->Row(1).Progress, "Done");
    EXPECT_EQ(ProfileDisplayName(window->Row(1).Settings.Profile), WavProfile);
    EXPECT_EQ(window->Row(1).Output, "WAV");
    EXPECT_EQ(window->Row(2).Progress, "");
    EXPECT_FALSE(window->Row(2).Checked);
    EXPECT_EQ(ProfileDisplayName(window->Row(2).Settings.Profile), Mp4Profile);
    EXPECT_EQ(DurationColumn(window->Row(0)), "00:00:01");
    Select(*window, 1);
    EXPECT_EQ(Control<QComboBox>(*window, "ComboOutputFormat")->currentText(), WavProfile);
    EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(QueueKeptTest, ADamagedListFileIsPutAsideAndTheListStartsEmpty)
{
    fs::create_directories(Folder + "/state/quillon");
    std::ofstream(QueueFile()) << "{\"version\":1,\"rows\":[{\"file\":";
    auto window = OpenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->RowCount(), 0);
    ASSERT_TRUE(WaitUntil([&] { return !Dialogs.Messages.empty(); }, 5000));
    const QString message = Dialogs.Messages[0].Text;
    EXPECT_TRUE(message.contains("could not be read")) << message.toStdString();
    EXPECT_EQ(Dialogs.Messages[0].Icon, TMessageIcon::Warning);
    // The damaged file is kept under the name the message gives.
    bool keptAside = false;
    for (const auto &entry : fs::directory_iterator(Folder + "/state/quillon"))
        if (entry.path().filename().string().rfind("queue.json.damaged-", 0) == 0) {
            keptAside = true;
            EXPECT_TRUE(message.contains(QString::fromStdString(entry.path().string()))) << message.toStdString();
        }
    EXPECT_TRUE(keptAside);
    EXPECT_FALSE(fs::exists(QueueFile()));

    // The window works on: a file added is kept in a new list.
    AddFiles(*window, {QString::fromStdString(Clip("clip.avi"))});
    window->SaveQueue();
    const TQueueRestore again = LoadQueueFile(QueueFile());
    EXPECT_EQ(again.Problem, "");
    ASSERT_EQ(again.Rows.size(), 1u);
}

TEST_F(QueueKeptTest, ARowOfAnUnknownStateIsDamageToo)
{
    fs::create_directories(Folder + "/state/quillon");
    std::ofstream(QueueFile()) << R"({"version":1,"rows":[{"file":"/a.avi","state":"exploded"}]})";
    auto window = OpenWindow();
    EXPECT_EQ(window->RowCount(), 0);
    ASSERT_TRUE(WaitUntil([&] { return !Dialogs.Messages.empty(); }, 5000));
    EXPECT_FALSE(fs::exists(QueueFile()));
}

// The child's part of the next test: a window converting a long file until the parent
// kills the process. Runs only when the parent starts it.
TEST_F(QueueKeptTest, DISABLED_ChildConvertsUntilKilled)
{
    const QByteArray parent = qgetenv(ChildFolderVariable);
    ASSERT_FALSE(parent.isEmpty());
    Folder = parent.toStdString();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(Folder + "/settings"));
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(Folder + "/state"));
    auto window = ReadyWindow();
    AddFiles(*window, {QString::fromStdString(Folder + "/long.avi")});
    Start(*window);
    WaitUntil([] { return false; }, 600000);
}

TEST_F(QueueKeptTest, AProgramKilledMidBatchLeavesNoUnfinishedFileAndConvertsItAgain)
{
    const std::string clip = LongClip("long.avi", 16);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(ChildFolderVariable, QString::fromStdString(Folder));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=QueueKeptTest.DISABLED_ChildConvertsUntilKilled"});
    ASSERT_TRUE(child.waitForStarted(10000));
    const std::string partial = Folder + "/out/long.mp4";
    auto converting = [&] {
        QFile queue(QString::fromStdString(QueueFile()));
        std::error_code error;
        return queue.open(QIODevice::ReadOnly) && queue.readAll().contains("\"running\"") &&
               fs::exists(partial) && fs::file_size(partial, error) > 20000;
    };
    const bool caught = WaitUntil(converting, 120000);
    child.kill();
    child.waitForFinished(10000);
    ASSERT_TRUE(caught) << "the child never got to convert";
    ASSERT_TRUE(fs::exists(partial));

    // The restart: the row waits again with its settings, the unfinished file is gone.
    auto window = OpenWindow();
    ASSERT_EQ(window->RowCount(), 1);
    const TFileRow row = window->Row(0);
    EXPECT_EQ(row.FileName, clip);
    EXPECT_EQ(row.State, TRowState::Idle);
    EXPECT_EQ(row.Progress, "");
    EXPECT_EQ(row.Message, InterruptedMessage);
    EXPECT_EQ(ProfileDisplayName(row.Settings.Profile), Mp4Profile);
    EXPECT_FALSE(fs::exists(partial)) << "an unfinished output has no valid end";
    EXPECT_TRUE(fs::exists(clip)) << "the source is never touched";

    // The settings were kept when the batch started.
    EXPECT_EQ(window->QueueSettings().OutputFolder, Folder + "/out");
    Start(*window);
    ASSERT_TRUE(WaitUntil([&] { return Ended(AllDone) == 1; }));
    EXPECT_EQ(window->Row(0).Progress, "Done");
    EXPECT_EQ(window->Row(0).OutputFile, partial);
    const testing_support::MediaFacts facts = testing_support::InspectMedia(partial);
    ASSERT_TRUE(facts.Opened) << facts.Error;
    ASSERT_NE(facts.Find("video"), nullptr);
    EXPECT_NEAR(facts.Find("video")->Duration, 16.0, 0.5);
}

TEST_F(QueueKeptTest, RowsMoveAndAChangeReachesOnlyTheSelectedRows)
{
    auto window = ReadyWindow();
    AddFiles(*window, {QString::fromStdString(Clip("a.avi")), QString::fromStdString(Clip("b.avi")),
                       QString::fromStdString(Clip("c.avi"))});
    Select(*window, 2);
    window->findChild<QAction *>("MoveUp1")->trigger();
    window->findChild<QAction *>("MoveUp1")->trigger();
    window->findChild<QAction *>("MoveUp1")->trigger();   // at the top already
    EXPECT_EQ(fs::path(window->Row(0).FileName).filename(), "c.avi");
    EXPECT_EQ(fs::path(window->Row(1).FileName).filename(), "a.avi");
    EXPECT_EQ(fs::path(window->Row(2).FileName).filename(), "b.avi");
    // The moved row stays selected: the change reaches it alone.
    Pick(Control<QComboBox>(*window, "ComboAudioQuality"), "Lowest");
    EXPECT_EQ(window->Row(0).Settings.AudioQuality, "Lowest");
    EXPECT_EQ(window->Row(1).Settings.AudioQuality, "Normal");
    EXPECT_EQ(window->Row(2).Settings.AudioQuality, "Normal");
    window->findChild<QAction *>("MoveDown1")->trigger();
    EXPECT_EQ(fs::path(window->Row(1).FileName).filename(), "c.avi");
    EXPECT_EQ(window->Row(1).Settings.AudioQuality, "Lowest");
    // With nothing selected the panel speaks for every row still to convert.
    Control<QTableView>(*window, "ListView1")->clearSelection();
    Pick(Control<QComboBox>(*window, "ComboOutputFormat"), WavProfile);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(ProfileDisplayName(window->Row(row).Settings.Profile), WavProfile) << row;
}

TEST_F(QueueKeptTest, FilesComeAndGoDuringABatchButTheRunningOneStays)
{
    auto window = ReadyWindow(1);
    AddFiles(*window, {QString::fromStdString(LongClip("long.avi", 16)), QString::fromStdString(Clip("dropped.avi"))});
    Start(*window);
    ASSERT_TRUE(WaitUntil([&] { return window->Row(0).State == TRowState::Running; }));
    EXPECT_TRUE(Control<QToolButton>(*window, "ButtonAddFile")->isEnabled());
    EXPECT_TRUE(Control<QToolButton>(*window, "ButtonRemoveFile")->isEnabled());
    // Added during the batch: it joins; removed before its turn: it leaves.
    AddFiles(*window, {QString::fromStdString(Clip("added.avi"))});
    Select(*window, 1);
    Control<QToolButton>(*window, "ButtonRemoveFile")->click();
    ASSERT_EQ(window->RowCount(), 2);
    EXPECT_EQ(fs::path(window->Row(1).FileName).filename(), "added.avi");
    // The running row can be neither removed nor moved.
    Select(*window, 0);
    Control<QToolButton>(*window, "ButtonRemoveFile")->click();
    window->findChild<QAction *>("MoveDown1")->trigger();
    ASSERT_EQ(window->RowCount(), 2);
    EXPECT_EQ(fs::path(window->Row(0).FileName).filename(), "long.avi");
    // The added row moves before the running one: it still converts, after it.
    Select(*window, 1);
    window->findChild<QAction *>("MoveUp1")->trigger();
    EXPECT_EQ(fs::path(window->Row(0).FileName).filename(), "added.avi");

    ASSERT_TRUE(WaitUntil([&] { return Ended(AllDone) == 1; }));
    EXPECT_EQ(window->Row(0).Progress, "Done");
    EXPECT_EQ(window->Row(1).Progress, "Done");
    EXPECT_TRUE(fs::exists(Output + "/added.mp4"));
    EXPECT_FALSE(fs::exists(Output + "/dropped.mp4"));
}

} // namespace
} // namespace gui_tests
