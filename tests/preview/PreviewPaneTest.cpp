// The preview pane driven as the window drives it: a fake window answers the pane's
// questions (selection, batch, output folder) and records its dialogs; the clips are
// written by the tests and played through the real player.
#include <gtest/gtest.h>

#include <QAction>
#include <QAudioOutput>
#include <QFile>
#include <QLabel>
#include <QMediaPlayer>
#include <QMenu>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVideoSink>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ConversionQueue.h"
#include "DialogSeam.h"
#include "MediaFixtures.h"
#include "PreviewPane.h"
#include "SoundPlayer.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Both clips have different picture sizes, so a test can tell which file is on screen from the
// size of the current picture alone (checked against 128x96 in the play and selection tests).
constexpr int ClipWidth = 176, ClipHeight = 144;   // clip.avi
constexpr int OtherWidth = 128, OtherHeight = 96;  // other.avi
// A 4-second clip gives the seek bar a maximum near 4000 ms and the time label a total of "00:04".
// The seek tests rely on those numbers.
constexpr double ClipSeconds = 4.0;
// Each wait on the player is given up to 15 s, because opening a file and starting the pipeline
// take a variable number of event-loop turns.
constexpr int WaitMs = 15000;

// One call to the dialog seam's Message, kept whole so that a test can check the caption, the text
// and the icon.
struct TRecordedMessage {
    QString Caption, Text;
    TMessageIcon Icon;
};

// Takes the place of the pane's dialogs. Messages are recorded, and every question gets a refusal
// or an empty answer at once, so no test ever blocks on a modal window.
class RecordingDialogs : public TDialogSeam {
public:
    void Message(QWidget *, const QString &Caption, const QString &Text, TMessageIcon Icon) override
    {
        Messages.push_back({Caption, Text, Icon});
    }
    // Confirm always answers no, and the file, folder and text questions always come back empty,
    // which the pane sees as a cancel.
    bool Confirm(QWidget *, const QString &, const QString &) override { return false; }
    QStringList OpenFiles(QWidget *, const QString &, bool, const QString &) override { return {}; }
    QString ChooseFolder(QWidget *, const QString &, const QString &) override { return {}; }
    QString SaveFile(QWidget *, const QString &, const QString &) override { return {}; }
    QString AskText(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    void ShowModal(QDialog &) override {}
    void OpenUrl(const QUrl &) override {}

    // Kept in call order. Tests compare its size with 1 to show that a failure or a refusal is
    // reported exactly once.
    std::vector<TRecordedMessage> Messages;
};

// Lists only the entry names ending in ".png" directly inside Folder, without recursion.
// directory_iterator gives no order, so the tests check only the count or emptiness. A missing
// Folder makes it throw.
std::vector<std::string> SnapshotsIn(const std::string &Folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(Folder))
        if (entry.path().extension() == ".png")
            names.push_back(entry.path().filename().string());
    return names;
}

// Reads Size bytes from At, most significant first; with Size at most 4 the result fits. For
// example, bytes 00 00 00 B0 give 176. The cast to uint8_t keeps a byte above 0x7F from being
// sign-extended when char is signed.
uint32_t BigEndian(const QByteArray &Bytes, int At, int Size)
{
    uint32_t value = 0;
    for (int i = 0; i < Size; ++i)
        value = value << 8 | static_cast<uint8_t>(Bytes[At + i]);
    return value;
}

// Limited-range luma of a picture element, as a video decoder would have produced it.
double Luma(QRgb Pixel)
{
    // Worked range: black (0,0,0) gives 16, and white gives 16 + 219 = 235, since the three
    // weights add up to 219.
    return 16.0 + (65.481 * qRed(Pixel) + 128.553 * qGreen(Pixel) + 24.966 * qBlue(Pixel)) / 255.0;
}

// Averages the absolute luma difference over Decoded's width and height, reading Snapshot at the
// same coordinates. Snapshot must therefore be at least that large, which the snapshot test
// asserts before calling this.
double MeanLumaDifference(const QImage &Snapshot, const testing_support::Picture &Decoded)
{
    double sum = 0;
    for (int y = 0; y < Decoded.Height; ++y)
        for (int x = 0; x < Decoded.Width; ++x)
            sum += std::abs(Luma(Snapshot.pixel(x, y)) - Decoded.Luma(x, y));
    return sum / (Decoded.Width * Decoded.Height);
}

// The host's callbacks read this fixture's fields each time the pane asks. A test can therefore
// change the selection, the rows, the output folder or the batch flag between two clicks, and the
// pane sees the new value on its next question.
class PreviewPaneTest : public ::testing::Test {
protected:
    // Every test has folders of its own: ctest runs the tests as separate processes, side
    // by side.
    void SetUp() override
    {
        // A parameterised test's name carries a '/' and its case suffix, for example
        // "SetsTheLinearVolumeAndTheGlyph/Mute1", so it is sanitised before it becomes part of a
        // folder name.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ClipFolder = testing_support::ScratchFolder("preview_clips_" + Sanitised(test));
        // MakeClips asserts inside a void helper, where a failed ASSERT only returns from the
        // helper. This wrapper stops SetUp too, and a failed SetUp makes gtest skip the test body.
        ASSERT_NO_FATAL_FAILURE(MakeClips());
        OutputFolder = QString::fromStdString(testing_support::ScratchFolder("preview_output_" + Sanitised(test)));
        // Row 0 is clip.avi, 1 is other.avi and 2 is the random file. Selected starts at 0, so a
        // plain play loads clip.avi.
        Rows = {Clip("clip.avi"), Clip("other.avi"), Clip("broken.avi")};
        TPreviewHost host;
        // These lambdas capture this. Pane is declared last among the fields, so it is destroyed
        // first, and its callbacks never outlive the fields they read.
        host.ConversionRunning = [this] { return ConversionRunning; };
        host.SelectedIndex = [this] { return Selected; };
        host.RowCaption = [this](int Index) { return Rows.at(Index); };
        host.OutputFolder = [this] { return OutputFolder; };
        host.BrowseForFolder = [this] { ++BrowseClicks; };
        // The pane keeps only a pointer. Dialogs is declared before Pane, so it outlives the pane.
        host.Dialogs = &Dialogs;
        Pane = std::make_unique<PreviewPane>(std::move(host));
    }

    static std::string Sanitised(std::string Name)
    {
        // Only '/' is replaced; the rest of the name is kept as it is.
        std::replace(Name.begin(), Name.end(), '/', '_');
        return Name;
    }

    void MakeClips()
    {
        // Starts from the shared MPEG-4 video and MP3 audio spec and overrides only the size and
        // the length.
        testing_support::ClipSpec clip = testing_support::Mpeg4Mp3Clip();
        clip.Width = ClipWidth;
        clip.Height = ClipHeight;
        clip.Seconds = ClipSeconds;
        // MakeClip returns an error text, which is empty on success, so a failure shows its reason
        // in the assertion message.
        ASSERT_EQ(testing_support::MakeClip(ClipFolder + "/clip.avi", clip), "");
        // other.avi is a copy of the same spec that differs only in picture size.
        testing_support::ClipSpec other = clip;
        other.Width = OtherWidth;
        other.Height = OtherHeight;
        ASSERT_EQ(testing_support::MakeClip(ClipFolder + "/other.avi", other), "");
        // 20000 random bytes with an .avi name: the player cannot open it, which drives the
        // failure test on row 2.
        testing_support::WriteRandomFile(ClipFolder + "/broken.avi", 20000);
    }

    // The full path as rows hold it and as the pane reports it in PreviewFile, so the two can be
    // compared directly.
    QString Clip(const char *Name) const { return QString::fromStdString(ClipFolder + "/" + Name); }

    QMediaPlayer::PlaybackState State() const { return Pane->Player()->playbackState(); }

    // Plays the selected row until its first picture is on screen.
    void PlayUntilPicture()
    {
        Pane->ButtonPlayClick();
        // The playback state can become Playing before the video sink has received a frame, so the
        // wait also requires a non-null current picture.
        ASSERT_TRUE(QTest::qWaitFor([this] { return State() == QMediaPlayer::PlayingState && !Pane->CurrentPicture().isNull(); }, WaitMs));
    }

    void PlayAndPause()
    {
        // Propagates a fatal failure from PlayUntilPicture, so that no pause is attempted when
        // nothing is playing.
        ASSERT_NO_FATAL_FAILURE(PlayUntilPicture());
        Pane->ButtonPauseClick();
        ASSERT_TRUE(QTest::qWaitFor([this] { return State() == QMediaPlayer::PausedState; }, WaitMs));
        // The player reports the pause at once but its pipeline takes it on a later turn
        // of the event loop; a seek in between is lost. No person is that quick.
        QTest::qWait(100);
    }

    // Drags the seek bar's handle to Position and lets go.
    void DragSeekBar(int Position)
    {
        // Pressing the handle down, moving it and releasing it makes QAbstractSlider emit
        // sliderPressed, sliderMoved and sliderReleased, the same sequence as a mouse drag, so the
        // pane's seek reacts however it is wired.
        QSlider *bar = Pane->SeekBar();
        bar->setSliderDown(true);
        bar->setSliderPosition(Position);
        bar->setSliderDown(false);
    }

    std::string ClipFolder;
    QStringList Rows;
    // -1 means no row is selected; one test uses it to check that play then only stops.
    int Selected = 0;
    bool ConversionRunning = false;
    QString OutputFolder;
    // Counts the host's BrowseForFolder calls, which the pane makes when a snapshot has no usable
    // output folder.
    int BrowseClicks = 0;
    RecordingDialogs Dialogs;
    std::unique_ptr<PreviewPane> Pane;
};

// ---- play, pause, stop and the list

TEST_F(PreviewPaneTest, PlayLoadsTheSelectedRowTrimmedAndSizesTheSeekBarToTheDuration)
{
    // The padded caption checks that the pane trims the row text before loading it: PreviewFile
    // must be the path without the spaces.
    Rows[1] = "  " + Clip("other.avi") + " ";
    Selected = 1;
    ASSERT_NO_FATAL_FAILURE(PlayUntilPicture());
    EXPECT_EQ(Pane->PreviewFile(), Clip("other.avi"));
    EXPECT_EQ(Pane->PreviewIndex(), 1);
    EXPECT_FALSE(Pane->PreviewPaused());
    EXPECT_FALSE(Pane->PreviewStopped());
    EXPECT_TRUE(Pane->GraphActive());
    // 128x96 proves that other.avi, the selected row, is on screen and not clip.avi.
    EXPECT_EQ(Pane->CurrentPicture().size(), QSize(OtherWidth, OtherHeight));
    // The duration arrives after the first picture, so the test waits for it before comparing it
    // with the seek bar's maximum.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Pane->Player()->duration() > 0; }, WaitMs));
    EXPECT_EQ(Pane->SeekBar()->maximum(), Pane->Player()->duration());
    EXPECT_NEAR(Pane->SeekBar()->maximum(), ClipSeconds * 1000, 100);
    EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(PreviewPaneTest, PlayWhilePausedResumesWithoutReloading)
{
    ASSERT_NO_FATAL_FAILURE(PlayAndPause());
    EXPECT_TRUE(Pane->PreviewPaused());
    // The pause position is captured so the test can show that play continues from here instead of
    // starting over.
    const qint64 pausedAt = Pane->Player()->position();
    // Any change of source counts as a reload; a count of 0 after play proves it was a resume.
    QSignalSpy reloads(Pane->Player(), &QMediaPlayer::sourceChanged);
    Selected = 1; // a selection the list did not report does not matter while paused

    Pane->ButtonPlayClick();
    EXPECT_FALSE(Pane->PreviewPaused());
    EXPECT_EQ(State(), QMediaPlayer::PlayingState);
    // A position more than 200 ms past the pause point shows that playback really advances.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Pane->Player()->position() > pausedAt + 200; }, WaitMs));
    EXPECT_EQ(reloads.count(), 0);
    EXPECT_EQ(Pane->PreviewFile(), Clip("clip.avi"));
    EXPECT_EQ(Pane->PreviewIndex(), 0);
    // The seek bar follows the playing file.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Pane->SeekBar()->value() > pausedAt; }, WaitMs));
}

TEST_F(PreviewPaneTest, PauseWhileTheFileOpensHoldsItAndPlayResumes)
{
    // Pause comes right after play, before the file has opened, so the pane must hold the pause
    // itself until the player is ready.
    Pane->ButtonPlayClick();
    Pane->ButtonPauseClick();
    EXPECT_TRUE(Pane->PreviewPaused());
    ASSERT_TRUE(QTest::qWaitFor([this] { return State() == QMediaPlayer::PausedState && !Pane->CurrentPicture().isNull(); }, WaitMs));
    const qint64 pausedAt = Pane->Player()->position();
    // The pause must take effect near the start: under 1 s of a 4 s clip.
    EXPECT_LT(pausedAt, 1000);
    // An unchanged state and position after 300 ms show that the pause holds instead of being
    // overtaken by the late start.
    QTest::qWait(300);
    EXPECT_EQ(State(), QMediaPlayer::PausedState);
    EXPECT_EQ(Pane->Player()->position(), pausedAt);

    Pane->ButtonPlayClick();
    EXPECT_TRUE(QTest::qWaitFor([this] { return Pane->Player()->position() > 500; }, WaitMs));
}

TEST_F(PreviewPaneTest, PauseAfterStopDoesNothingAndPlayStartsTheFileAgain)
{
    ASSERT_NO_FATAL_FAILURE(PlayUntilPicture());
    // Stop leaves the player stopped and also deactivates the graph, unlike StopPreview further
    // down.
    Pane->ButtonStopClick();
    EXPECT_EQ(State(), QMediaPlayer::StoppedState);
    EXPECT_TRUE(Pane->PreviewStopped());
    EXPECT_FALSE(Pane->GraphActive());

    // A pause after stop must be ignored: no paused flag, and the player stays stopped.
    Pane->ButtonPauseClick();
    QTest::qWait(200);
    EXPECT_FALSE(Pane->PreviewPaused());
    EXPECT_EQ(State(), QMediaPlayer::StoppedState);

    // The spy is created here so it counts only the changes made by the next play. At least one is
    // required, without fixing how many the pane makes while loading.
    QSignalSpy reloads(Pane->Player(), &QMediaPlayer::sourceChanged);
    ASSERT_NO_FATAL_FAILURE(PlayUntilPicture());
    EXPECT_GE(reloads.count(), 1);
    EXPECT_FALSE(Pane->PreviewStopped());
    // Under 1.5 s shows that the file starts again from its beginning, not from where it was
    // stopped.
    EXPECT_LT(Pane->Player()->position(), 1500);
}

TEST_F(PreviewPaneTest, PauseBeforeAnyPreviewDoesNotSwallowTheNextPlay)
{
    // A pause with nothing loaded must leave no paused flag; otherwise the next play would be
    // treated as a resume and load nothing.
    Pane->ButtonPauseClick();
    EXPECT_FALSE(Pane->PreviewPaused());
    ASSERT_NO_FATAL_FAILURE(PlayUntilPicture());
    EXPECT_EQ(Pane->PreviewFile(), Clip("clip.avi"));
}

TEST_F(PreviewPaneTest, SelectingAnotherRowWhilePausedStopsAndPlayLoadsTheNewRow)
{
    ASSERT_NO_FATAL_FAILURE(PlayAndPause());

    Pane->ListView1SelectItem(0, true); // the row being previewed: nothing changes
    EXPECT_TRUE(Pane->PreviewPaused());
    EXPECT_EQ(State(), QMediaPlayer::PausedState);
    Pane->ListView1SelectItem(1, false); // a row losing its selection: nothing either
    EXPECT_TRUE(Pane->PreviewPaused());

    // The pane reads the selected row through the host, so Selected is set before the list reports
    // the change.
    Selected = 1;
    Pane->ListView1SelectItem(1, true);
    EXPECT_FALSE(Pane->PreviewPaused());
    EXPECT_EQ(State(), QMediaPlayer::StoppedState);
    EXPECT_EQ(Pane->PreviewFile(), Clip("clip.avi")); // selecting never starts playback

    // Each poll clicks play if the player is not yet playing. The wait ends only when a picture of
    // other.avi's size is shown, which proves that the new row replaced the old one.
    ASSERT_TRUE(QTest::qWaitFor([this] {
        if (State() != QMediaPlayer::PlayingState)
            Pane->ButtonPlayClick();
        return Pane->CurrentPicture().size() == QSize(OtherWidth, OtherHeight);
    }, WaitMs));
    EXPECT_EQ(Pane->PreviewFile(), Clip("other.avi"));
    EXPECT_EQ(Pane->PreviewIndex(), 1);
}

TEST_F(PreviewPaneTest, PlayWithNoRowSelectedOnlyStopsThePlayer)
{
    ASSERT_NO_FATAL_FAILURE(PlayUntilPicture());
    QSignalSpy reloads(Pane->Player(), &QMediaPlayer::sourceChanged);
    // -1 means no row is selected.
    Selected = -1;
    Pane->ButtonPlayClick();
    EXPECT_EQ(State(), QMediaPlayer::StoppedState);
    // Still stopped after 300 ms, with no source change, shows that nothing was loaded in the
    // background.
    QTest::qWait(300);
    EXPECT_EQ(State(), QMediaPlayer::StoppedState);
    EXPECT_EQ(reloads.count(), 0);
    EXPECT_EQ(Pane->PreviewFile(), Clip("clip.avi"));
}

TEST_F(PreviewPaneTest, PlaySelectedFileIsAClickOnPlay)
{
    Selected = 1;
    // Goes through the same path as the play button, so the selected row is loaded before the call
    // returns.
    Pane->PlaySelectedFile1Click();
    EXPECT_EQ(Pane->PreviewFile(), Clip("other.avi"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return State() == QMediaPlayer::PlayingState; }, WaitMs));
}

TEST_F(PreviewPaneTest, DraggingTheSeekBarSeeks)
{
    ASSERT_NO_FATAL_FAILURE(PlayAndPause());
    // The maximum stays at its initial value until the duration is known, and QSlider would clamp
    // a position beyond it, so the test waits until 2500 fits.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Pane->SeekBar()->maximum() > 2500; }, WaitMs));
    DragSeekBar(2500);
    EXPECT_TRUE(QTest::qWaitFor([this] { return std::abs(Pane->Player()->position() - 2500) < 200; }, WaitMs))
        << "position " << Pane->Player()->position();
    // A seek while paused must not resume playback.
    EXPECT_EQ(State(), QMediaPlayer::PausedState);
}

TEST_F(PreviewPaneTest, AFileThePlayerCannotPlayShowsOneMessage)
{
    Selected = 2;
    // Waits on the pane's own failure signal rather than on the recorded message, then counts the
    // messages.
    QSignalSpy failures(Pane.get(), &PreviewPane::PreviewFailed);
    Pane->ButtonPlayClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures.count() > 0; }, WaitMs));
    // Any repeated backend reports arrive during this wait; a single recorded message shows that
    // they are merged.
    QTest::qWait(500); // the backend reports some failures more than once
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Text, "No Video Codec To Play This File!");
    EXPECT_EQ(Dialogs.Messages[0].Caption, "Quillon");
    EXPECT_EQ(Dialogs.Messages[0].Icon, TMessageIcon::Error);

    // The next file plays as usual.
    Selected = 0;
    // Selecting row 0 clears the failed file, and the next play must work without adding a
    // message.
    Pane->ListView1SelectItem(0, true);
    ASSERT_NO_FATAL_FAILURE(PlayUntilPicture());
    EXPECT_EQ(Dialogs.Messages.size(), 1u);
}

// ---- snapshots

TEST_F(PreviewPaneTest, ThreeSnapshotsWriteNumberedPngsOfThePictureOnScreen)
{
    ASSERT_NO_FATAL_FAILURE(PlayAndPause());
    // Away and back to the first picture, which the test can decode from the clip itself.
    DragSeekBar(1000);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Pane->Player()->position() == 1000; }, WaitMs));
    QTest::qWait(100);
    QSignalSpy pictures(Pane->Player()->videoSink(), &QVideoSink::videoFrameChanged);
    DragSeekBar(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pictures.count() > 0 && Pane->Player()->position() == 0; }, WaitMs));
    QTest::qWait(200);

    QSignalSpy saved(Pane.get(), &PreviewPane::SnapshotSaved);
    // Three clicks on the same picture: the first name is free, and the next two get "-1" and "-2"
    // appended before the extension.
    for (int i = 0; i < 3; ++i)
        Pane->ButtonSnapshotClick();
    const std::string folder = OutputFolder.toStdString();
    ASSERT_EQ(saved.count(), 3);
    // Named after the file and the second the picture is in.
    EXPECT_EQ(saved[0][0].toString(), OutputFolder + "/clip 00-00-00.png");
    EXPECT_EQ(saved[1][0].toString(), OutputFolder + "/clip 00-00-00-1.png");
    EXPECT_EQ(saved[2][0].toString(), OutputFolder + "/clip 00-00-00-2.png");
    EXPECT_EQ(SnapshotsIn(folder).size(), 3u);
    EXPECT_TRUE(Dialogs.Messages.empty());

    // The test decodes the first picture and a later one directly from the clip file,
    // independently of the player.
    const testing_support::Picture first = testing_support::DecodePicture(ClipFolder + "/clip.avi", 0);
    const testing_support::Picture later = testing_support::DecodePicture(ClipFolder + "/clip.avi", 10);
    ASSERT_EQ(first.Width, ClipWidth);
    for (const char *name : {"clip 00-00-00.png", "clip 00-00-00-1.png", "clip 00-00-00-2.png"}) {
        SCOPED_TRACE(name);
        QFile file(OutputFolder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // A PNG: its signature, then the header chunk with the size (big-endian) and
        // 8-bit RGB, far smaller than the bitmap of old (3 bytes a pixel).
        ASSERT_GE(bytes.size(), 33);
        EXPECT_EQ(bytes.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
        EXPECT_EQ(bytes.mid(12, 4), "IHDR");
        // In IHDR the width is at offset 16, the height at 20, the bit depth at 24 and the colour
        // type at 25; colour type 2 is truecolour RGB.
        EXPECT_EQ(BigEndian(bytes, 16, 4), static_cast<uint32_t>(ClipWidth));
        EXPECT_EQ(BigEndian(bytes, 20, 4), static_cast<uint32_t>(ClipHeight));
        EXPECT_EQ(static_cast<uint8_t>(bytes[24]), 8u);
        EXPECT_EQ(static_cast<uint8_t>(bytes[25]), 2u);
        // 176 * 144 * 3 = 76032 bytes; the compressed PNG must be smaller.
        EXPECT_LT(bytes.size(), ClipWidth * ClipHeight * 3);
        QImage snapshot;
        ASSERT_TRUE(snapshot.loadFromData(bytes, "PNG"));
        ASSERT_EQ(snapshot.size(), QSize(ClipWidth, ClipHeight));
        // The picture on screen, not just any picture: close to the first one, far from
        // a later one whose bands have moved on.
        EXPECT_LT(MeanLumaDifference(snapshot, first), 8.0);
        // The snapshot must be less than 8 luma levels from the first picture and at least twice
        // as far from the later one.
        EXPECT_GT(MeanLumaDifference(snapshot, later), 2 * MeanLumaDifference(snapshot, first));
    }
}

TEST_F(PreviewPaneTest, SnapshotWithoutAnOutputFolderAsksForOneAndWritesNothing)
{
    ASSERT_NO_FATAL_FAILURE(PlayAndPause());
    // With no output folder, a snapshot shows the information message once, calls the host's
    // browse once and writes nothing.
    OutputFolder.clear();
    Pane->ButtonSnapshotClick();
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Caption, "Information");
    EXPECT_EQ(Dialogs.Messages[0].Text, "Please select an output folder!");
    EXPECT_EQ(Dialogs.Messages[0].Icon, TMessageIcon::Information);
    EXPECT_EQ(BrowseClicks, 1);
    EXPECT_TRUE(SnapshotsIn(ClipFolder).empty());
    // Checks that no snapshot went into the working directory either, which a relative or empty
    // folder path could otherwise hit.
    EXPECT_TRUE(SnapshotsIn(fs::current_path().string()).empty());
}

TEST_F(PreviewPaneTest, SnapshotIntoAMissingFolderSaysSoAndWritesNothing)
{
    ASSERT_NO_FATAL_FAILURE(PlayAndPause());
    const QString parent = OutputFolder;
    // The trailing space must survive into the quoted name in the message, so the pane must not
    // trim the folder path.
    OutputFolder = parent + "/gone ";
    Pane->ButtonSnapshotClick();
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Caption, "Information");
    EXPECT_EQ(Dialogs.Messages[0].Text, "The output folder \"" + parent +
                                            "/gone \"\n\rdoes not exist or has been deleted!\n\r"
                                            "Please choose a new output folder.");
    EXPECT_EQ(BrowseClicks, 1);
    EXPECT_TRUE(SnapshotsIn(parent.toStdString()).empty());
}

TEST_F(PreviewPaneTest, SnapshotWithoutAFileInThePlayerDoesNothing)
{
    // With the folder cleared, a snapshot that went further would record a message and a browse
    // call. Both the click before any file is loaded and the click after stop must leave them at
    // zero.
    OutputFolder.clear(); // would ask for a folder if the snapshot went any further
    Pane->ButtonSnapshotClick();
    ASSERT_NO_FATAL_FAILURE(PlayUntilPicture());
    Pane->ButtonStopClick();
    Pane->ButtonSnapshotClick();
    EXPECT_TRUE(Dialogs.Messages.empty());
    EXPECT_EQ(BrowseClicks, 0);
}

TEST_F(PreviewPaneTest, ASnapshotThatCannotBeWrittenSaysSo)
{
    // A source whose name is as long as a snapshot's name can take (255 bytes with the
    // time and ".png"): its first snapshot fits, the second ("-1" added) is a name no file
    // system takes.
    const std::string longName = std::string(242, 'n') + ".avi";
    // The symlink plays the same clip under the long name, from inside the output folder.
    fs::create_symlink(ClipFolder + "/clip.avi", OutputFolder.toStdString() + "/" + longName);
    Rows[0] = OutputFolder + "/" + QString::fromStdString(longName);
    ASSERT_NO_FATAL_FAILURE(PlayAndPause());
    QSignalSpy saved(Pane.get(), &PreviewPane::SnapshotSaved);
    Pane->ButtonSnapshotClick();
    Pane->ButtonSnapshotClick();
    EXPECT_EQ(saved.count(), 1);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    const QString said = Dialogs.Messages[0].Text;
    // The check stops at "00-00-0", leaving the last digit of the second open.
    EXPECT_TRUE(said.startsWith("Cannot create file \"" + OutputFolder + "/" + QString(242, 'n') + " 00-00-0"))
        << said.toStdString();
    EXPECT_TRUE(said.endsWith("-1.png\".")) << said.toStdString();
    EXPECT_EQ(Dialogs.Messages[0].Icon, TMessageIcon::Error);
}

// ---- a conversion batch

TEST_F(PreviewPaneTest, DuringABatchPlayPauseStopAndSnapshotDoNothing)
{
    ASSERT_NO_FATAL_FAILURE(PlayUntilPicture());
    // The batch starts while a file is playing; every control except the volume must now be
    // ignored.
    ConversionRunning = true;
    QSignalSpy reloads(Pane->Player(), &QMediaPlayer::sourceChanged);
    QSignalSpy saved(Pane.get(), &PreviewPane::SnapshotSaved);
    // A snapshot that went ahead would now ask for a folder, so an empty message list and zero
    // browse calls prove it did nothing.
    OutputFolder.clear();

    Pane->ButtonPauseClick();
    Pane->ButtonStopClick();
    Pane->ButtonSnapshotClick();
    Selected = 1;
    Pane->ButtonPlayClick();
    QTest::qWait(200);

    EXPECT_EQ(State(), QMediaPlayer::PlayingState);
    EXPECT_FALSE(Pane->PreviewPaused());
    EXPECT_FALSE(Pane->PreviewStopped());
    EXPECT_TRUE(Pane->GraphActive());
    EXPECT_EQ(Pane->PreviewFile(), Clip("clip.avi"));
    EXPECT_EQ(reloads.count(), 0);
    EXPECT_EQ(saved.count(), 0);
    EXPECT_TRUE(Dialogs.Messages.empty());
    EXPECT_EQ(BrowseClicks, 0);

    // The volume still answers.
    Pane->PopupMenuSpeaker()->findChild<QAction *>("Mute1")->trigger();
    // Mute sets 10, not 0, on the 0..10000 scale.
    EXPECT_EQ(Pane->Volume(), 10);
}

TEST_F(PreviewPaneTest, PlayDuringABatchLoadsNothing)
{
    ConversionRunning = true;
    Pane->ButtonPlayClick();
    Pane->PlaySelectedFile1Click();
    EXPECT_TRUE(Pane->PreviewFile().isEmpty());
    EXPECT_FALSE(Pane->GraphActive());
    EXPECT_TRUE(Pane->Player()->source().isEmpty());
}

// ---- the window's calls

TEST_F(PreviewPaneTest, AddingFilesStopsThePreviewAndClearsThePause)
{
    ASSERT_NO_FATAL_FAILURE(PlayAndPause());
    // StopPreview stops and clears the pause but keeps the graph active. DeactivatePreview, in the
    // next test, also releases the source and the picture.
    Pane->StopPreview();
    EXPECT_EQ(State(), QMediaPlayer::StoppedState);
    EXPECT_FALSE(Pane->PreviewPaused());
    EXPECT_TRUE(Pane->GraphActive());
}

TEST_F(PreviewPaneTest, StartingABatchStopsAndReleasesTheFile)
{
    ASSERT_NO_FATAL_FAILURE(PlayAndPause());
    Pane->DeactivatePreview();
    EXPECT_EQ(State(), QMediaPlayer::StoppedState);
    EXPECT_FALSE(Pane->PreviewPaused());
    EXPECT_FALSE(Pane->GraphActive());
    EXPECT_TRUE(Pane->Player()->source().isEmpty());
    EXPECT_TRUE(Pane->CurrentPicture().isNull());
}

TEST_F(PreviewPaneTest, ClosingReleasesThePlayerAndAPreviewAfterwardsStillWorks)
{
    ASSERT_NO_FATAL_FAILURE(PlayUntilPicture());
    // After release, Player() is null, and the later pause, stop and snapshot clicks must cope
    // with that. The PlayUntilPicture that follows shows that play builds a new player.
    Pane->ReleasePreview();
    EXPECT_EQ(Pane->Player(), nullptr);
    EXPECT_FALSE(Pane->GraphActive());
    Pane->ButtonPauseClick();
    Pane->ButtonStopClick();
    Pane->ButtonSnapshotClick();
    ASSERT_NO_FATAL_FAILURE(PlayUntilPicture());
    Pane->ReleasePreview();
    // Destroying the pane after a second release checks that the destructor copes with an absent
    // player.
    Pane.reset(); // and the pane goes with its player already gone
}

// ---- volume

struct TSpeakerCase {
    // The object name of the speaker-menu action to trigger.
    const char *Action;
    // The pane slot that must give the same result as triggering the action.
    void (PreviewPane::*Handler)();
    // The expected level on the 0..10000 scale.
    int Volume;
    // The glyph name; it also names the icon resource that the button must show.
    const char *Glyph;
};

class SpeakerMenuTest : public PreviewPaneTest, public ::testing::WithParamInterface<TSpeakerCase> {};

TEST_P(SpeakerMenuTest, SetsTheLinearVolumeAndTheGlyph)
{
    const TSpeakerCase &item = GetParam();
    // Start from another item, so that both the menu and the handler change something.
    Pane->SetPreviewVolume(3000, "SPKHALF");
    Pane->PopupMenuSpeaker()->findChild<QAction *>(item.Action)->trigger();
    EXPECT_EQ(Pane->Volume(), item.Volume);
    // The audio output takes the level divided by 10000; for example, 6000 becomes 0.6.
    EXPECT_FLOAT_EQ(Pane->Player()->audioOutput()->volume(), item.Volume / 10000.0f);
    EXPECT_EQ(Pane->VolumeGlyph(), item.Glyph);
    const QImage glyph(GlyphResourcePath(item.Glyph));
    ASSERT_FALSE(glyph.isNull());
    // The icon is rendered at the resource image's size and converted to its format, so the
    // comparison is pixel for pixel.
    EXPECT_EQ(Pane->ButtonVolume()->icon().pixmap(glyph.size()).toImage().convertToFormat(glyph.format()), glyph);

    Pane->SetPreviewVolume(3000, "SPKHALF");
    (Pane.get()->*item.Handler)();
    EXPECT_EQ(Pane->Volume(), item.Volume);
    EXPECT_EQ(Pane->VolumeGlyph(), item.Glyph);
}

// The name generator adds the action name to each case's test name, for example ".../Mute1"; that
// '/' is why SetUp sanitises the name.
INSTANTIATE_TEST_SUITE_P(Items, SpeakerMenuTest,
                         ::testing::Values(TSpeakerCase{"Mute1", &PreviewPane::Mute1Click, 10, "SPKMUTE"},
                                           TSpeakerCase{"HalfVolume1", &PreviewPane::HalfVolume1Click, 6000, "SPKHALF"},
                                           // 20000 is passed; the player's scale ends at 10000
                                           TSpeakerCase{"FullVolume1", &PreviewPane::FullVolume1Click, 10000, "SPKFULL"}),
                         [](const auto &Info) { return std::string(Info.param.Action); });

TEST_F(PreviewPaneTest, TheSpeakerButtonMutesAndGivesTheLevelBackAndItsMenuKeepsTheLevels)
{
    // Shown on screen so that mapToGlobal and the popup position of the menu are real.
    Pane->move(400, 300);
    Pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Pane.get()));
    // The slider runs on a 0..100 scale and the level is 100 times the slider value: 40 gives
    // 4000, which shows the half glyph.
    Pane->VolumeSlider()->setValue(40);
    EXPECT_EQ(Pane->Volume(), 4000);
    EXPECT_EQ(Pane->VolumeGlyph(), "SPKHALF");
    // The first click mutes (level 10, slider at 0) and keeps the level it had; the second click
    // restores 4000, the slider at 40 and 0.4 on the audio output.
    Pane->ButtonVolumeClick();
    EXPECT_EQ(Pane->Volume(), 10);
    EXPECT_EQ(Pane->VolumeGlyph(), "SPKMUTE");
    EXPECT_EQ(Pane->VolumeSlider()->value(), 0);
    Pane->ButtonVolumeClick();
    EXPECT_EQ(Pane->Volume(), 4000);
    EXPECT_EQ(Pane->VolumeSlider()->value(), 40);
    EXPECT_FLOAT_EQ(Pane->Player()->audioOutput()->volume(), 0.4f);

    // The levels stay on the button's right-click menu, above and left of it.
    emit Pane->ButtonVolume()->customContextMenuRequested(QPoint(2, 2));
    QMenu *menu = Pane->PopupMenuSpeaker();
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, WaitMs));
    // The menu's top-left corner is the button's top-left corner moved 40 pixels left and up,
    // whatever the click point (here 2,2).
    EXPECT_EQ(menu->pos(), Pane->ButtonVolume()->mapToGlobal(QPoint(0, 0)) - QPoint(40, 40));
    QStringList captions;
    for (QAction *action : menu->actions())
        captions << action->text();
    EXPECT_EQ(captions, QStringList({"Mute", "Half Volume", "Full Volume"}));
    menu->hide();
    // Triggering after hide still applies the level: the slider moves to 100.
    menu->findChild<QAction *>("FullVolume1")->trigger();
    EXPECT_EQ(Pane->VolumeSlider()->value(), 100);
}

// ---- the seek bar, the times and the speaker menu

TEST_F(PreviewPaneTest, ClickingTheSeekBarJumpsThereAndTheTimesFollow)
{
    ASSERT_NO_FATAL_FAILURE(PlayAndPause());
    // The test waits for the real duration, so that three quarters along the bar means about 3 s.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Pane->SeekBar()->maximum() > 3000; }, WaitMs));
    EXPECT_TRUE(Pane->TimeLabel()->text().endsWith("/ 00:04")) << Pane->TimeLabel()->text().toStdString();
    QSlider *bar = Pane->SeekBar();
    // A click three quarters along the bar, away from the handle, lands there at once.
    const QPoint where(bar->width() * 3 / 4, bar->height() / 2);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, where);
    EXPECT_GT(bar->value(), bar->maximum() / 2);
    EXPECT_LT(bar->value(), bar->maximum() * 9 / 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Pane->Player()->position() > bar->maximum() / 2; }, WaitMs));
    // A value between 2000 and 3600 ms of a 4 s clip shows as second 2 or 3 in the label.
    EXPECT_TRUE(Pane->TimeLabel()->text().startsWith("00:02 / ") || Pane->TimeLabel()->text().startsWith("00:03 / "))
        << Pane->TimeLabel()->text().toStdString();
}

TEST_F(PreviewPaneTest, TheSpeakerMenuChecksTheLevelInForce)
{
    // Collects the object names of the checked actions. A list of exactly one name shows that the
    // levels are exclusive.
    auto checked = [this] {
        QStringList names;
        for (QAction *action : Pane->PopupMenuSpeaker()->actions())
            if (action->isChecked())
                names << action->objectName();
        return names;
    };
    // A new pane starts at full volume.
    EXPECT_EQ(checked(), QStringList({"FullVolume1"}));
    Pane->Mute1Click();
    EXPECT_EQ(checked(), QStringList({"Mute1"}));
    Pane->PopupMenuSpeaker()->findChild<QAction *>("HalfVolume1")->trigger();
    EXPECT_EQ(checked(), QStringList({"HalfVolume1"}));
    EXPECT_EQ(Pane->Volume(), 6000);
}

} // namespace
