// The file list: rows described by the quick probe, the open dialog's filter, drops,
// removing, clearing and checking.
#include "GuiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include "FileRows.h"
#include "MediaFixtures.h"
#include "TestSupport.h"

namespace gui_tests {
namespace {

namespace fs = std::filesystem;

TEST(FileRowTexts, DurationsAndFrameRates)
{
    // Seconds are split into hours, minutes and seconds: 3725 is 1 h 2 min 5 s, and 360000 gives
    // 100 hours, with no two-digit cap on the hours.
    EXPECT_EQ(FormatDuration(":", 3725), "01:02:05");
    EXPECT_EQ(FormatDuration(":", 360000), "100:00:00");
    EXPECT_EQ(FormatDuration(":", 0), "00:00:00");
    // The value is in millionths of a second: 2'500'000 is 2.5 s, which rounds up to 3.
    EXPECT_EQ(DurationText(2'500'000), "00:00:03");   // the nearest second, halves up
    // Any negative value reads "Unknown", the most negative one included.
    EXPECT_EQ(DurationText(-1), "Unknown");
    EXPECT_EQ(DurationText(INT64_MIN), "Unknown");

    struct TRate {
        int Num, Den;
        const char *Text;
    };
    // Two decimals at most, with trailing zeros dropped (25/1 gives "25", 5/2 gives "2.5"); exact
    // halves go to the even digit, so 1/8 = 0.125 gives "0.12" but 3/8 = 0.375 gives "0.38". A
    // zero numerator or denominator gives a single space.
    for (const TRate &rate : {TRate{30000, 1001, "29.97"}, {25, 1, "25"}, {24000, 1001, "23.98"}, {2997, 100, "29.97"},
                              {5, 2, "2.5"}, {1, 8, "0.12"}, {3, 8, "0.38"}, {0, 1, " "}, {25, 0, " "}})
        EXPECT_EQ(FrameRateText(rate.Num, rate.Den, "."), rate.Text) << rate.Num << "/" << rate.Den;
    // The decimal separator comes from the caller.
    EXPECT_EQ(FrameRateText(30000, 1001, ","), "29,97");
}

TEST_F(WindowTest, AddedFilesShowWhatTheProbeFound)
{
    auto window = OpenWindow();
    // A 1 s clip at 30000/1001 for the video row and a 2 s tone.wav for the audio row below.
    const std::string ntsc = Clip("ntsc.avi", 1.0, 30000, 1001);
    const std::string tone = Clip("tone.wav", 2.0, 25, 1, false);
    const std::string broken = Folder + "/broken.avi";
    testing_support::WriteRandomFile(broken, 4096);
    AddFiles(*window, {QString::fromStdString(ntsc), QString::fromStdString(tone), QString::fromStdString(broken)});

    ASSERT_EQ(window->RowCount(), 3);
    const TFileRow video = window->Row(0);
    EXPECT_EQ(video.FileName, ntsc);
    EXPECT_EQ(VideoSizeColumn(video), "160x120");
    EXPECT_EQ(FrameRateColumn(video, "."), "29.97");
    EXPECT_EQ(DurationColumn(video), "00:00:01");
    // The row holds the probe's numbers; the texts above are made from them.
    EXPECT_EQ(video.Width, 160);
    EXPECT_EQ(video.Height, 120);
    EXPECT_EQ(video.FrameRate, (TFrameRate{30000, 1001}));
    // A new row's output comes from the profile in use.
    EXPECT_EQ(video.Output, "MP4");   // the first-run profile's extension
    EXPECT_EQ(video.Progress, "");
    EXPECT_TRUE(video.Checked);

    const TFileRow audio = window->Row(1);
    // A row without video shows a single space where the unreadable row below shows nothing.
    EXPECT_EQ(VideoSizeColumn(audio), " ");
    EXPECT_EQ(FrameRateColumn(audio, "."), " ");
    EXPECT_EQ(DurationColumn(audio), "00:00:02");

    const TFileRow unreadable = window->Row(2);
    EXPECT_EQ(unreadable.Progress, "Error");
    EXPECT_EQ(VideoSizeColumn(unreadable), "");
    EXPECT_EQ(DurationColumn(unreadable), "");
    EXPECT_EQ(unreadable.Output, "");
    // A row that could not be probed is still added and stays checked.
    EXPECT_TRUE(unreadable.Checked);

    ASSERT_EQ(Dialogs.Filters.size(), 1u);
    // The open dialog got one filter string, whose entries are separated by ";;": eight entries,
    // all supported files first and all files last.
    const QStringList filter = Dialogs.Filters[0].split(";;");
    EXPECT_TRUE(filter.first().startsWith("All Supported Files (*.avi *.mpeg *.mpg *.wmv *.mov *.mp4 *.flv "))
        << filter.first().toStdString();
    EXPECT_EQ(filter.size(), 8);
    EXPECT_EQ(filter.last(), "All files (*)");
    // A probe "Error" row says why.
    EXPECT_FALSE(unreadable.Message.empty());
    EXPECT_EQ(window->RowToolTip(2).toStdString(), unreadable.Message);
    // No probing is still in progress once AddFiles has returned.
    EXPECT_FALSE(window->AddingFiles());
}

TEST_F(WindowTest, CancelledOpenDialogAddsNothing)
{
    auto window = OpenWindow();
    // An empty pick stands for a cancelled open dialog.
    AddFiles(*window, {});
    EXPECT_EQ(window->RowCount(), 0);
    EXPECT_FALSE(window->AddingFiles());
}

TEST_F(WindowTest, DroppedFilesAreAddedLikeChosenOnes)
{
    auto window = OpenWindow();
    const std::string clip = Clip("dropped.avi");
    QTableView *list = Control<QTableView>(*window, "ListView1");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(clip))});
    const QPoint where = list->viewport()->rect().center();

    // Both events go to the list's viewport, the widget that takes drags in a table view.
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());

    // The dropped file is added later, not during the drop event, so wait for its row.
    ASSERT_TRUE(WaitUntil([&] { return window->RowCount() == 1; }, 5000));
    EXPECT_EQ(window->Row(0).FileName, clip);
    EXPECT_EQ(VideoSizeColumn(window->Row(0)), "160x120");
}

// What a drop of several things adds: media files and the media files of a dropped
// folder; the rest is counted in one status line, never an "Error" row.
struct TDropCase {
    // Shown by SCOPED_TRACE, to tell which case failed.
    const char *Name;
    // The paths dropped together, relative to the scratch folder.
    std::vector<std::string> Dropped;   // below the scratch folder
    // How many rows the drop must leave.
    int Rows;
    // An empty text means the status panel must still read "Ready".
    const char *Status;                 // the status line, empty: none about skipping
};

TEST_F(WindowTest, DroppedFilesThatAreNotMediaAreSkippedWithOneStatusLine)
{
    auto window = OpenWindow();
    Clip("a.avi");
    std::filesystem::create_directories(Folder + "/folder/inner");
    // The folder case finds this one clip two levels down; the folder's list.m3u is left out
    // without any status line.
    std::filesystem::copy_file(Folder + "/a.avi", Folder + "/folder/inner/b.avi");
    // Text files, including clip.mp4, a text file with a video's extension.
    for (const char *other : {"readme.txt", "notes.pdf", "folder/list.m3u", "clip.mp4"})
        std::ofstream(Folder + "/" + other) << "not a picture nor a sound\n";
    // The content decides, not only the name.
    std::filesystem::copy_file(Folder + "/a.avi", Folder + "/noextension");
    std::filesystem::copy_file(Folder + "/a.avi", Folder + "/clip.data");
    testing_support::WriteRandomFile(Folder + "/noise.bin", 4096);
    const TDropCase cases[] = {
        {"one text file", {"readme.txt"}, 0, "1 file skipped, not a media file: readme.txt"},
        {"media and text", {"a.avi", "readme.txt", "notes.pdf"}, 1, "2 files skipped, not media files"},
        {"a folder", {"folder"}, 1, ""},
        {"text named as a video", {"clip.mp4"}, 0, "1 file skipped, not a media file: clip.mp4"},
        {"a clip without an extension or with an odd one", {"noextension", "clip.data"}, 2, ""},
        {"binary data of no format", {"noise.bin", "a.avi"}, 1, "1 file skipped, not a media file: noise.bin"},
    };
    QTableView *list = Control<QTableView>(*window, "ListView1");
    auto *state = Control<QLabel>(*window, "StatusPanel0");
    for (const TDropCase &entry : cases) {
        SCOPED_TRACE(entry.Name);
        // Each case starts from an empty list and a "Ready" panel, so the checks see only this
        // drop's rows and status line.
        window->findChild<QAction *>("ClearAllItems1")->trigger();
        state->setText("Ready");
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string &dropped : entry.Dropped)
            urls << QUrl::fromLocalFile(QString::fromStdString(Folder + "/" + dropped));
        data.setUrls(urls);
        const QPoint where = list->viewport()->rect().center();
        QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &drop);
        EXPECT_TRUE(drop.isAccepted());
        // The wait's result is not asserted: the checks below report what happened. With an empty
        // Status it waits on the row count alone.
        WaitUntil([&] { return window->RowCount() == entry.Rows && (!*entry.Status || state->text() != "Ready"); }, 3000);
        ASSERT_EQ(window->RowCount(), entry.Rows);
        for (int row = 0; row < window->RowCount(); ++row)
            EXPECT_NE(window->Row(row).Progress, "Error") << window->Row(row).FileName;
        EXPECT_EQ(state->text().toStdString(), *entry.Status ? entry.Status : "Ready");
        // Every row that was added must be the 160x120 clip, found through its content.
        for (int row = 0; row < window->RowCount(); ++row)
            EXPECT_EQ(VideoSizeColumn(window->Row(row)), "160x120") << window->Row(row).FileName;
    }

    // The open dialog's "All files" picks are sorted the same way.
    window->findChild<QAction *>("ClearAllItems1")->trigger();
    // clip.mp4 is the text file, so only the clip without an extension is added.
    AddFiles(*window, {QString::fromStdString(Folder + "/clip.mp4"), QString::fromStdString(Folder + "/noextension")});
    ASSERT_EQ(window->RowCount(), 1);
    EXPECT_EQ(window->Row(0).FileName, Folder + "/noextension");
    EXPECT_EQ(state->text(), "1 file skipped, not a media file: clip.mp4");
}

TEST_F(WindowTest, RemovingClearingAndChecking)
{
    auto window = OpenWindow();
    const QString a = QString::fromStdString(Clip("a.avi"));
    const QString b = QString::fromStdString(Clip("b.avi"));
    const QString c = QString::fromStdString(Clip("c.avi"));
    AddFiles(*window, {a, b, c});
    QTableView *list = Control<QTableView>(*window, "ListView1");

    window->findChild<QAction *>("UncheckAllItems1")->trigger();
    for (int index = 0; index < 3; ++index)
        EXPECT_FALSE(window->Row(index).Checked);
    window->findChild<QAction *>("CheckAllItems1")->trigger();
    for (int index = 0; index < 3; ++index)
        EXPECT_TRUE(window->Row(index).Checked);

    // Removing the middle row keeps the other two in their order.
    list->selectRow(1);
    window->findChild<QAction *>("RemoveSelectedItem1")->trigger();
    ASSERT_EQ(window->RowCount(), 2);
    EXPECT_EQ(QString::fromStdString(window->Row(0).FileName), a);
    EXPECT_EQ(QString::fromStdString(window->Row(1).FileName), c);

    Control<QToolButton>(*window, "ButtonClearAll")->click();
    EXPECT_EQ(window->RowCount(), 0);
}

TEST_F(WindowTest, OutputFolderComesFromTheFolderBrowser)
{
    auto window = OpenWindow();
    // No folder answer is queued, so the browser counts as cancelled and the folder stays empty.
    Control<QToolButton>(*window, "ButtonOutputFolder")->click();   // cancelled
    EXPECT_EQ(window->QueueSettings().OutputFolder, "");
    EXPECT_EQ(Dialogs.FolderStarts.back(), "");
    ChooseFolder(*window, Folder);
    EXPECT_EQ(window->QueueSettings().OutputFolder, Folder);
    EXPECT_EQ(Control<QLineEdit>(*window, "EditOutputFolder")->text().toStdString(), Folder);
    // Two openings of the browser: the cancelled one and the one made by ChooseFolder.
    ASSERT_EQ(Dialogs.FolderHeadlines.size(), 2u);
    EXPECT_EQ(Dialogs.FolderHeadlines[0], "Choose the required output folder below :");
}

TEST_F(WindowTest, TheOpenDialogStartsInTheLastFolderUsed)
{
    fs::create_directories(Folder + "/first");
    const std::string clip = Clip("first/a.avi");
    {
        auto window = OpenWindow();
        AddFiles(*window, {QString::fromStdString(clip)});
        AddFiles(*window, {});
        ASSERT_EQ(Dialogs.OpenStartFolders.size(), 2u);
        // The second opening starts in the folder of the file added by the first.
        EXPECT_EQ(Dialogs.OpenStartFolders[1].toStdString(), Folder + "/first");
        EXPECT_TRUE(window->close());
    }
    auto window = OpenWindow();
    AddFiles(*window, {});
    // The last folder used is kept between windows.
    EXPECT_EQ(Dialogs.OpenStartFolders.back().toStdString(), Folder + "/first") << "remembered between runs";
}

TEST_F(WindowTest, AddFolderAddsEveryMediaFileBelowItProbed)
{
    fs::create_directories(Folder + "/tree/sub");
    // b.avi is made before a.avi, yet the rows below come in path order: a.avi, then sub/b.avi,
    // then sub/c.mkv.
    const std::string second = Clip("tree/sub/b.avi");
    const std::string first = Clip("tree/a.avi");
    std::ofstream(Folder + "/tree/notes.txt") << "not a video";
    // Random bytes under a media extension; unlike notes.txt it is added, as an Error row.
    testing_support::WriteRandomFile(Folder + "/tree/sub/c.mkv", 2048);
    auto window = OpenWindow();
    Dialogs.FolderAnswers.push_back(QString::fromStdString(Folder + "/tree"));
    window->findChild<QAction *>("AddFolder1")->trigger();
    ASSERT_EQ(window->RowCount(), 3);
    EXPECT_EQ(window->Row(0).FileName, first);
    EXPECT_EQ(window->Row(1).FileName, second);
    EXPECT_EQ(VideoSizeColumn(window->Row(1)), "160x120");
    EXPECT_EQ(window->Row(2).Progress, "Error") << "probed like any other file";
}

TEST_F(WindowTest, FilesOnTheCommandLineAreAddedLikeChosenOnes)
{
    const std::string clip = Clip("started.avi");
    const std::string other = Clip("other file.avi");
    TWindowEnvironment environment;
    // The program folder comes from the build through QUILLON_BIN_DIR.
    environment.ProgramFolder = QUILLON_BIN_DIR;
    environment.LibraryFolder = QString::fromStdString(testing_support::CommonFolder());
    environment.Dialogs = &Dialogs;
    std::unique_ptr<TMainWindow> window = CreateMainWindow(environment);
    ASSERT_TRUE(window);
    // Before the window is shown the files wait for it; a file manager may pass URLs.
    window->OpenStartupFiles({QString::fromStdString(clip), QUrl::fromLocalFile(QString::fromStdString(other)).toString()});
    // Nothing is added before the window is shown.
    EXPECT_EQ(window->RowCount(), 0);
    window->show();
    ASSERT_TRUE(WaitUntil([&] { return window->RowCount() == 2; }, 5000));
    EXPECT_EQ(window->Row(0).FileName, clip);
    EXPECT_EQ(window->Row(1).FileName, other);
    EXPECT_EQ(VideoSizeColumn(window->Row(1)), "160x120");
}

TEST_F(WindowTest, AnOutputFolderCanBeTypedAndAMissingOneIsCreated)
{
    auto window = OpenWindow();
    AddFiles(*window, {QString::fromStdString(Clip("clip.avi"))});
    auto *edit = Control<QLineEdit>(*window, "EditOutputFolder");
    const std::string typed = Folder + "/made/for/it";
    // The spaces around the typed path are trimmed; editingFinished is emitted by hand because
    // setText does not emit it.
    edit->setText(QString::fromStdString("  " + typed + " "));
    emit edit->editingFinished();
    EXPECT_EQ(window->QueueSettings().OutputFolder, typed);

    // The missing folder brings one question, and the queued yes makes the folder before the batch
    // runs.
    Dialogs.ConfirmAnswers = {true};
    Control<QToolButton>(*window, "ButtonConvert")->click();
    ASSERT_EQ(Dialogs.Questions.size(), 1u);
    EXPECT_TRUE(Dialogs.Questions[0].Text.contains("does not exist"));
    EXPECT_TRUE(fs::is_directory(typed));
    ASSERT_TRUE(WaitUntil([&] { return !window->BatchActive(); }));
    EXPECT_EQ(window->Row(0).Progress, "Done");
    EXPECT_EQ(fs::path(window->Row(0).OutputFile).parent_path(), fs::path(typed));
    EXPECT_TRUE(fs::exists(window->Row(0).OutputFile));
}

TEST_F(WindowTest, WithNoFolderChosenTheVideosFolderIsOffered)
{
    // The desktop's own name for the videos folder.
    const std::string config = Folder + "/config";
    fs::create_directories(config);
    // The videos folder is set in the desktop's user-dirs.dirs, found through XDG_CONFIG_HOME.
    std::ofstream(config + "/user-dirs.dirs") << "XDG_VIDEOS_DIR=\"" << Folder << "/Filme\"\n";
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config));
    EXPECT_EQ(DefaultOutputFolder().toStdString(), Folder + "/Filme");

    TWindowEnvironment environment;
    environment.ProgramFolder = QUILLON_BIN_DIR;
    environment.LibraryFolder = QString::fromStdString(testing_support::CommonFolder());
    environment.Dialogs = &Dialogs;
    // The default folder is handed to the window through its environment, not read by the window
    // itself.
    environment.DefaultOutputFolder = DefaultOutputFolder();
    std::unique_ptr<TMainWindow> window = CreateMainWindow(environment);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->QueueSettings().OutputFolder, Folder + "/Filme");
    EXPECT_EQ(Control<QLineEdit>(*window, "EditOutputFolder")->text().toStdString(), Folder + "/Filme");
}

} // namespace
} // namespace gui_tests
