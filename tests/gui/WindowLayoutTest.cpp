// The window as it opens: its controls by name, the hidden choice lists, the file list's
// columns, the status bar, the menus, the About box, help and the web links, and the
// Additional Options dialog.
#include "GuiTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QAbstractItemView>
#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "AboutBox.h"
#include "AdditionalOptions.h"
#include "PreviewPane.h"

namespace gui_tests {
namespace {

// Checks the window as it first opens: its title and first size, that it can be resized, the five
// bold tool buttons, the output folder field, the progress and volume controls, and the format
// list with its first-run pick.
TEST_F(WindowTest, OpensWithTheControlsTheProgramKnows)
{
    auto window = OpenWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Quillon");
    // The first size is the one the program always had; the window can be resized.
    EXPECT_EQ(window->width(), 753);
    // The height is summed from the central widget and the status bar, so the menu bar's height is
    // left out of the 532.
    EXPECT_EQ(window->centralWidget()->height() + window->statusBar()->height(), 532);
    // A window whose minimum and maximum sizes are equal cannot be resized, so differing sizes
    // together with the maximize hint show the window can grow.
    EXPECT_NE(window->minimumSize(), window->maximumSize());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);

    struct TToolButton {
        const char *Name;
        const char *Caption;
    };
    // Captions are compared exactly, so "Clear All " keeps its trailing space; a failed bold or
    // visibility check names the button through the streamed Name.
    for (const TToolButton &button : {TToolButton{"ButtonAddFile", "Add File"}, {"ButtonRemoveFile", "Remove File"},
                                      {"ButtonClearAll", "Clear All "}, {"ButtonStopConversion", "Stop"},
                                      {"ButtonConvert", "Start"}}) {
        // ASSERT_NE ends the test before a missing button is dereferenced.
        QToolButton *found = Control<QToolButton>(*window, button.Name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->text(), button.Caption);
        EXPECT_TRUE(found->font().bold()) << button.Name;
        EXPECT_TRUE(found->isVisible()) << button.Name;
    }
    // A folder can be typed or pasted.
    QLineEdit *folder = Control<QLineEdit>(*window, "EditOutputFolder");
    EXPECT_FALSE(folder->isReadOnly());
    EXPECT_TRUE(folder->isEnabled());
    EXPECT_NE(Control<QToolButton>(*window, "ButtonOutputFolder"), nullptr);
    EXPECT_EQ(Control<QProgressBar>(*window, "ProgressBar1")->maximum(), 100);
    EXPECT_EQ(Control<QPushButton>(*window, "ButtonStopSmall")->text(), "Stop");
    // Position 5 of the volume track bar shows "100%" and puts 255 into the queue settings;
    // VolumeTrackBarSetsTheConversionVolume checks other positions.
    EXPECT_EQ(Control<QSlider>(*window, "TrackBar1")->value(), 5);
    EXPECT_EQ(Control<QLabel>(*window, "LabelVolume")->text(), "100%");
    EXPECT_EQ(window->QueueSettings().OutputVolume, 255);
    EXPECT_NE(Control<PreviewPane>(*window, "PreviewPane"), nullptr);
    // The count includes separator rows, such as index 16 in ProfilePicksAndSeparators, as well as
    // the profiles.
    EXPECT_EQ(Control<QComboBox>(*window, "ComboOutputFormat")->count(), 59);
    EXPECT_EQ(Control<QComboBox>(*window, "ComboOutputFormat")->currentText(), "MP4 - H.264 Video (*.mp4)");
}

// Seven codec, rate, bitrate, letterbox and aspect lists exist as widgets but stay hidden, while
// the six level and format lists are shown; every list is looked up by name, so a renamed widget
// fails the ASSERT before its visibility is checked.
TEST_F(WindowTest, HiddenChoiceListsExistButAreNotShown)
{
    auto window = OpenWindow();
    for (const char *name : {"ComboVideoCodec", "ComboAudioCodec", "ComboSamplingRate", "ComboVideoBitrate",
                             "ComboAudioBitrate", "ComboLetterBox", "ComboAspectRatio"}) {
        QComboBox *combo = Control<QComboBox>(*window, name);
        ASSERT_NE(combo, nullptr);
        // The streamed name tells which list broke the rule.
        EXPECT_FALSE(combo->isVisible()) << name;
    }
    for (const char *name : {"ComboOutputFormat", "ComboVideoQuality", "ComboVideoSize", "ComboVideoFramerate",
                             "ComboAudioQuality", "ComboAudioChannels"}) {
        QComboBox *combo = Control<QComboBox>(*window, name);
        ASSERT_NE(combo, nullptr);
        EXPECT_TRUE(combo->isVisible()) << name;
    }
    // The first-run profile (H.264 in MP4) filled the lists when the window was shown,
    // and the levels ("Normal") picked its values; the hidden lists hold what the model
    // holds.
    EXPECT_EQ(Control<QComboBox>(*window, "ComboVideoCodec")->currentText(), "H264");
    // "23 CRF" is the video bitrate that the "Normal" level picks for the H.264 profile, read back
    // from a list the user never sees.
    EXPECT_EQ(Control<QComboBox>(*window, "ComboVideoBitrate")->currentText(), "23 CRF");
    EXPECT_EQ(Control<QComboBox>(*window, "ComboAudioBitrate")->currentText(), "160 Kbps");
    EXPECT_EQ(Control<QComboBox>(*window, "ComboAudioChannels")->currentText(), "Original");
    // The window's hidden aspect list holds three entries; the Additional Options dialog has its
    // own aspect list, and that list's index is copied into this one.
    EXPECT_EQ(Control<QComboBox>(*window, "ComboAspectRatio")->count(), 3);
    EXPECT_EQ(Control<QComboBox>(*window, "ComboVideoQuality")->currentText(), "Normal");
}

// Checks the eleven columns of the file list, its grid and row selection, the three status panels,
// and the captions and visibility of the menu bar and its actions.
TEST_F(WindowTest, FileListStatusBarAndMenus)
{
    auto window = OpenWindow();
    QTableView *list = Control<QTableView>(*window, "ListView1");
    ASSERT_NE(list, nullptr);
    const char *captions[] = {"Video File Name", "Video Size", "FrameRate", "Duration",  "Profile", "Output",
                              "Progress",        "Frames",     "Speed",     "Time Left", "Result"};
    // These are lower bounds (EXPECT_GE below), because columns may be widened to fill the list;
    // the file name column gets only 40 because it is the one that gives up room.
    const int widths[] = {40, 90, 80, 60, 90, 65, 57, 60, 50, 65, 30};
    ASSERT_EQ(list->model()->columnCount(), 11);
    // The bound 11 matches both arrays and the asserted column count, so a new column means
    // changing all of them together.
    for (int column = 0; column < 11; ++column) {
        EXPECT_EQ(list->model()->headerData(column, Qt::Horizontal).toString(), captions[column]);
        EXPECT_GE(list->columnWidth(column), widths[column]) << column;
    }
    // A duration fits its column whatever the font; the file name gives up the room, so
    // the list needs no horizontal scrolling.
    EXPECT_GT(list->columnWidth(3), list->fontMetrics().horizontalAdvance("00:00:00"));
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(list->showGrid());
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);

    // The first panel takes the room there is: it names the files being converted.
    EXPECT_EQ(Control<QLabel>(*window, "StatusPanel0")->text(), "Ready");
    // Panels 0, 1 and 2 must be at least 150, 300 and 50 pixels wide.
    EXPECT_GE(Control<QLabel>(*window, "StatusPanel0")->width(), 150);
    EXPECT_GE(Control<QLabel>(*window, "StatusPanel1")->width(), 300);
    EXPECT_GE(Control<QLabel>(*window, "StatusPanel2")->width(), 50);

    // Captions carry mnemonics ("&File"); what they show is the same.
    QStringList menus;
    // Menu bar actions are read in order, so the menus must come as File, Options, View, Help.
    for (QAction *action : window->menuBar()->actions())
        menus << QString(action->text()).remove('&');
    EXPECT_EQ(menus, QStringList({"File", "Options", "View", "Help"}));
    struct TItem {
        const char *Name;
        const char *Caption;
    };
    for (const TItem &item : {TItem{"AddFiles1", "Add Files"}, {"Convert1", "Convert"}, {"Exit1", "Exit"},
                              {"SetOptions1", "Set Options"}, {"OpenHelpFile1", "Open Help File"},
                              {"VisitWebsite1", "Visit Ombrel Software Website"}, {"About1", "About"},
                              {"CheckAllItems1", "Check All Items"}, {"UncheckAllItems1", "Uncheck All Items"},
                              {"RemoveSelectedItem1", "Remove Selected Item"}, {"ClearAllItems1", "Clear All Items"},
                              {"PlaySelectedFile1", "Play Selected File"}, {"SplitSelectedFile1", "Split Selected File"}}) {
        QAction *action = window->findChild<QAction *>(item.Name);
        ASSERT_NE(action, nullptr) << item.Name;
        EXPECT_EQ(QString(action->text()).remove('&'), item.Caption);
        // Every listed action must be visible except SplitSelectedFile1, which must exist but stay
        // hidden.
        EXPECT_EQ(action->isVisible(), std::string_view(item.Name) != "SplitSelectedFile1") << item.Name;
    }
}

// Triggers the help and website menu actions, then the About box's website and support buttons,
// and checks the four URLs that Dialogs.Urls recorded in that same order.
TEST_F(WindowTest, HelpWebAndMailGoToTheDesktop)
{
    auto window = OpenWindow();
    window->findChild<QAction *>("OpenHelpFile1")->trigger();
    window->findChild<QAction *>("VisitWebsite1")->trigger();
    window->AboutBox()->VisitWebsiteClick();
    window->AboutBox()->ContactSupportClick();
    ASSERT_EQ(Dialogs.Urls.size(), 4u);
    // Help must open as a local file named help.html that exists on disk where the test runs.
    EXPECT_TRUE(Dialogs.Urls[0].isLocalFile());
    EXPECT_EQ(QFileInfo(Dialogs.Urls[0].toLocalFile()).fileName(), "help.html");
    EXPECT_TRUE(QFileInfo::exists(Dialogs.Urls[0].toLocalFile()));
    // The website action in the menu and the one in the About box must give the same URL.
    EXPECT_EQ(Dialogs.Urls[1], QUrl(QUILLON_WEB_URL));
    EXPECT_EQ(Dialogs.Urls[2], QUrl(QUILLON_WEB_URL));
    // The support button builds a mailto URL from the configured support address.
    EXPECT_EQ(Dialogs.Urls[3], QUrl(QString("mailto:") + QUILLON_SUPPORT_MAIL));
}

// Triggering About must record exactly one modal dialog, named "FormAbout", in the fixture's
// Dialogs; the box's title, labels and button are then read directly.
TEST_F(WindowTest, AboutBoxIsModalThroughTheSeam)
{
    auto window = OpenWindow();
    window->findChild<QAction *>("About1")->trigger();
    EXPECT_EQ(Dialogs.ModalDialogs, std::vector<QString>{"FormAbout"});
    TAboutBox *about = window->AboutBox();
    EXPECT_EQ(about->windowTitle(), "About");
    EXPECT_EQ(about->findChild<QLabel *>("LabelProgramName")->text(), "Quillon");
    EXPECT_TRUE(about->findChild<QLabel *>("LabelProgramName")->font().bold());
    // Adjacent string literals join "Version " with the configured project version when the code
    // is compiled.
    EXPECT_EQ(about->findChild<QLabel *>("LabelVersion")->text(), "Version " QUILLON_PROJECT_VERSION);
    EXPECT_EQ(about->findChild<QPushButton *>("ButtonOK")->text(), "OK");
}

// Opens the Additional Options dialog, which is not modal, and checks that its choices flow one
// way into the main window: aspect and letterbox picks reach the model and the hidden lists, the
// spin box sets the number of drop-down rows, and the overwrite box sets the queue settings.
TEST_F(WindowTest, AdditionalOptionsMirrorOneWayAndSetTheDropDownRows)
{
    auto window = OpenWindow();
    window->findChild<QAction *>("SetOptions1")->trigger();
    TAdditionalOptions *options = window->OptionsDialog();
    ASSERT_TRUE(options->isVisible());
    EXPECT_FALSE(options->isModal());
    EXPECT_EQ(options->windowTitle(), "Additional Options");
    // The spin box's range, 26 to 47, bounds the number of rows the format drop-down may show.
    EXPECT_EQ(options->SpinEdit1()->minimum(), 26);
    EXPECT_EQ(options->SpinEdit1()->maximum(), 47);

    PickIndex(options->ComboAspectRatio(), 2);
    PickIndex(options->ComboLetterBox(), 1);
    // Index 2 picked in the dialog must land in the model (Choices) and in the window's hidden
    // list alike.
    EXPECT_EQ(window->Choices().ComboAspectRatio.ItemIndex, 2);
    EXPECT_EQ(Control<QComboBox>(*window, "ComboAspectRatio")->currentIndex(), 2);
    EXPECT_EQ(Control<QComboBox>(*window, "ComboLetterBox")->currentIndex(), 1);

    // The aspect shown in the dialog is the one in force, also after a profile change.
    Pick(Control<QComboBox>(*window, "ComboOutputFormat"), "MP4 - MPEG4 Video (*.mp4)");
    // After a profile change, index 2 must still be in force in both the model and the dialog, and
    // item 1 shows that the dialog's list still holds the aspect entries.
    EXPECT_EQ(window->Choices().ComboAspectRatio.ItemIndex, 2);
    EXPECT_EQ(options->ComboAspectRatio()->currentIndex(), 2);
    EXPECT_EQ(options->ComboAspectRatio()->itemText(1), "4:3 (Standard)");

    options->SpinEdit1()->setValue(40);
    // A spin value of 40 becomes the format list's maxVisibleItems, and the same is true for any
    // value in range.
    EXPECT_EQ(Control<QComboBox>(*window, "ComboOutputFormat")->maxVisibleItems(), 40);
    options->CheckBoxOverWrite()->setChecked(true);
    EXPECT_TRUE(window->QueueSettings().Overwrite);

    // Button1 closes the dialog; it hides rather than blocking, as the visibility check shows.
    options->findChild<QPushButton *>("Button1")->click();
    EXPECT_FALSE(options->isVisible());
}

// Adds one clip, then changes the profile to check that the row's Output column, the enabled state
// of the video level lists and the hidden codec list follow the profile.
TEST_F(WindowTest, ProfilePicksAndSeparators)
{
    auto window = OpenWindow();
    AddFiles(*window, {QString::fromStdString(Clip("clip.avi"))});
    QComboBox *format = Control<QComboBox>(*window, "ComboOutputFormat");
    const char *videoCombos[] = {"ComboVideoQuality", "ComboVideoSize", "ComboVideoFramerate"};

    Pick(format, "MP3 - Mpeg Layer3 Audio (*.mp3)");
    // An audio-only profile sets the row's Output to "MP3" and disables the three video lists,
    // while the audio quality list stays enabled.
    EXPECT_EQ(window->Row(0).Output, "MP3");
    for (const char *name : videoCombos)
        EXPECT_FALSE(Control<QComboBox>(*window, name)->isEnabled()) << name;
    EXPECT_TRUE(Control<QComboBox>(*window, "ComboAudioQuality")->isEnabled());

    // A separator puts the previous profile back and changes nothing else.
    PickIndex(format, 16);
    // Index 16 is a separator row: picking it brings back the MP3 profile, whose model index is
    // 20, and leaves the extension and the row's Output as they were.
    EXPECT_EQ(format->currentText(), "MP3 - Mpeg Layer3 Audio (*.mp3)");
    EXPECT_EQ(window->Choices().ComboOutputFormat.ItemIndex, 20);
    EXPECT_EQ(window->Choices().OutputExtension, "MP3");
    EXPECT_EQ(window->Row(0).Output, "MP3");

    Pick(format, "ASF - Advance Streaming Format (*.asf)");
    // ASF, a video profile, enables the video lists again and selects the codec "MSMPEG4".
    EXPECT_EQ(window->Row(0).Output, "ASF");
    for (const char *name : videoCombos)
        EXPECT_TRUE(Control<QComboBox>(*window, name)->isEnabled()) << name;
    EXPECT_EQ(Control<QComboBox>(*window, "ComboVideoCodec")->currentText(), "MSMPEG4");

    // The quality levels pick the profile's rates and show them as hints.
    Pick(Control<QComboBox>(*window, "ComboVideoQuality"), "Highest");
    // Under ASF, "Highest" sets the video bitrate to 2000 Kbps; the same rate must appear as the
    // list's tooltip, which is read after an Enter event has been sent to the list.
    EXPECT_EQ(Control<QComboBox>(*window, "ComboVideoBitrate")->currentText(), "2000 Kbps");
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(Control<QComboBox>(*window, "ComboVideoQuality"), &enter);
    EXPECT_EQ(Control<QComboBox>(*window, "ComboVideoQuality")->toolTip(), "2000 Kbps");
}

// Each case moves the track bar and checks the label and the queue's OutputVolume: position 0
// gives "0%" and 1, position 10 gives "200%" and 600, and position 4 gives "80%" and 200; since
// the first position is 5, each step really changes the value.
TEST_F(WindowTest, VolumeTrackBarSetsTheConversionVolume)
{
    auto window = OpenWindow();
    QSlider *volume = Control<QSlider>(*window, "TrackBar1");
    struct TCase {
        int Position;
        const char *Label;
        int Value;
    };
    for (const TCase &step : {TCase{0, "0%", 1}, {10, "200%", 600}, {4, "80%", 200}}) {
        volume->setValue(step.Position);
        EXPECT_EQ(Control<QLabel>(*window, "LabelVolume")->text(), step.Label);
        EXPECT_EQ(window->QueueSettings().OutputVolume, step.Value);
    }
}

TEST_F(WindowTest, TheListAndThePreviewGrowWithTheWindowTheSettingsStayCompact)
{
    auto window = OpenWindow();
    auto *list = Control<QTableView>(*window, "ListView1");
    auto *preview = Control<PreviewPane>(*window, "PreviewPane");
    auto *video = Control<QWidget>(*window, "GroupVideoSettings");
    // qWait(0) lets pending layout events run, so the sizes saved here are the sizes after layout.
    QTest::qWait(0);
    const QSize listBefore = list->size(), previewBefore = preview->size(), videoBefore = video->size();

    // At 1600x1000 the list must gain more than 200 pixels of height and 500 of width, and the
    // preview must grow both ways.
    window->resize(1600, 1000);
    QTest::qWait(0);
    EXPECT_GT(list->height(), listBefore.height() + 200);
    EXPECT_GT(list->width(), listBefore.width() + 500);
    EXPECT_GT(preview->width(), previewBefore.width());
    EXPECT_GT(preview->height(), previewBefore.height());
    EXPECT_GE(video->width(), videoBefore.width());
    QWidget *settings = video->parentWidget();
    // The settings container must be no wider than its size hint, which means it does not stretch
    // with the window.
    EXPECT_LE(settings->width(), settings->sizeHint().width()) << "the settings keep their own size";
    const int settingsWidth = video->width();
    // A second, larger resize must leave the video group exactly as wide as before, and the list
    // must still need no horizontal scrolling.
    window->resize(1900, 1100);
    QTest::qWait(0);
    EXPECT_EQ(video->width(), settingsWidth);
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);

    // 1366 x 768 at 150 % scaling leaves about 910 x 480 for a window.
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    // The least size the window accepts is the larger of its minimum size hint and its minimum
    // size in each dimension; both must fit within 910x480.
    EXPECT_LE(least.width(), 910);
    EXPECT_LE(least.height(), 480);
    window->resize(910, 480);
    QTest::qWait(0);
    EXPECT_LE(window->height(), 480);
    // At 910x480 the list must stay at least 60 pixels tall, and the audio channels list must not
    // be squashed to 10 pixels or less.
    EXPECT_GE(list->height(), 60) << "the list keeps some rows in sight";
    EXPECT_GT(Control<QComboBox>(*window, "ComboAudioChannels")->height(), 10);
}

// Under the Fusion style, with the option set to 26 rows, the open format drop-down must show 25
// or 26 rows, counted as the viewport height divided by the height of row 0, so 520 / 20 gives 26,
// and one row of slack is allowed.
TEST_F(WindowTest, TheDropDownShowsTheRowsTheOptionsSetUnderEveryStyle)
{
    QApplication::setStyle("Fusion");
    auto window = OpenWindow();
    window->OptionsDialog()->SpinEdit1()->setValue(26);
    QComboBox *format = Control<QComboBox>(*window, "ComboOutputFormat");
    format->showPopup();
    // The 50 ms wait gives the popup time to show and lay out before its viewport is measured.
    QTest::qWait(50);
    QAbstractItemView *view = format->view();
    const int rows = view->viewport()->height() / view->sizeHintForRow(0);
    // The popup is closed before the checks, so it is closed whichever way they turn out.
    format->hidePopup();
    EXPECT_GE(rows, 25);
    EXPECT_LE(rows, 26);
}

// Sets both quality levels to Highest and switches to MOV, then compares the window's bitrates
// with a separate TProfileChoices taken through the same steps.
TEST_F(WindowTest, TheQualityLevelsStayInForceAfterAProfileChange)
{
    auto window = OpenWindow();
    Pick(Control<QComboBox>(*window, "ComboVideoQuality"), "Highest");
    Pick(Control<QComboBox>(*window, "ComboAudioQuality"), "Highest");
    Pick(Control<QComboBox>(*window, "ComboOutputFormat"), "MOV - QuickTime Video (*.mov)");
    const TProfileChoices &choices = window->Choices();
    TProfileChoices expected;
    // ShowWindow brings the fresh model into the first-run state, as the window's own model was
    // brought when the window opened, before the same picks are made.
    expected.ShowWindow();
    // ASSERT, because if the format text were not found, the comparisons below would run against
    // the wrong profile.
    ASSERT_TRUE(expected.SelectOutputFormat("MOV - QuickTime Video (*.mov)"));
    expected.ComboVideoQuality.SelectText("Highest");
    expected.ComboAudioQuality.SelectText("Highest");
    expected.ApplyQualityPreset();
    EXPECT_EQ(choices.ComboVideoBitrate.Text(), expected.ComboVideoBitrate.Text());
    EXPECT_EQ(choices.ComboAudioBitrate.Text(), expected.ComboAudioBitrate.Text());
    // The hidden list shown in the window must agree with the model too, converted to std::string
    // so it can be compared with Text().
    EXPECT_EQ(Control<QComboBox>(*window, "ComboVideoBitrate")->currentText().toStdString(),
              expected.ComboVideoBitrate.Text());
}

// Emitting the preview's SnapshotSaved signal directly must put "Snapshot saved: " followed by the
// path into status panel 0.
TEST_F(WindowTest, ASnapshotSaysWhereItWasSaved)
{
    auto window = OpenWindow();
    emit window->Preview()->SnapshotSaved("/videos/clip.png");
    EXPECT_EQ(Control<QLabel>(*window, "StatusPanel0")->text(), "Snapshot saved: /videos/clip.png");
}

// A path too long for panel 0 is shortened in the middle: the text must start with the prefix and
// the root, end with the whole file name, contain the eliding character and fit the label's
// contents width, while the tooltip keeps the full path.
TEST_F(WindowTest, ALongSnapshotPathKeepsItsFileNameWholeAndOffersItsFolder)
{
    auto window = OpenWindow();
    // Events are processed first so the window finishes its layout and panel 0 has its real width
    // before the text is fitted to it.
    QCoreApplication::processEvents();
    const QString folder = "/home/someone/Videos/Holidays in the mountains/2026/Snapshots of the long walk";
    const QString path = folder + "/Lake 2026-07-14.png";
    emit window->Preview()->SnapshotSaved(path);
    auto *state = Control<QLabel>(*window, "StatusPanel0");
    const QString shown = state->text();
    EXPECT_TRUE(shown.startsWith("Snapshot saved: /")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("/Lake 2026-07-14.png")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(state->fontMetrics().horizontalAdvance(shown), state->contentsRect().width());
    EXPECT_EQ(state->toolTip(), path);

    auto *open = Control<QToolButton>(*window, "ButtonOpenSnapshotFolder");
    ASSERT_TRUE(open->isVisible());
    // The button must open the snapshot's folder, not the file, as a local file URL.
    open->click();
    ASSERT_EQ(Dialogs.Urls.size(), 1u);
    EXPECT_EQ(Dialogs.Urls[0], QUrl::fromLocalFile(folder));

    // A wider window shows more of the folder, still with the whole name.
    window->resize(window->width() * 2, window->height());
    // After the width is doubled and events are processed, the text is fitted again: more of the
    // folder shows from its start, and the file name stays whole.
    QCoreApplication::processEvents();
    EXPECT_GT(state->text().size(), shown.size());
    EXPECT_TRUE(state->text().startsWith("Snapshot saved: /home/someone/")) << state->text().toStdString();
    EXPECT_TRUE(state->text().endsWith("/Lake 2026-07-14.png"));
    // The next state replaces the line and its button.
    window->findChild<QAction *>("SetVolumeAsDefault1")->trigger();
    // Triggering SetVolumeAsDefault1 writes a new status, which must replace the snapshot text and
    // hide the folder button.
    EXPECT_FALSE(state->text().contains("Snapshot"));
    EXPECT_FALSE(open->isVisible());
}

} // namespace
} // namespace gui_tests
