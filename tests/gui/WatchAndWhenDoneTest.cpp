// A watched folder through the window: a file copied in slowly is converted once, whole,
// its output (written into the same folder) is not taken for a new file, and neither is
// after a restart; a folder that goes away is reported. And "When done": suspend and
// power off are asked of the login manager, here a listener on a private bus, and the
// choice is remembered.
#include "GuiTestSupport.h"

#include <QAction>
#include <QDBusConnection>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include "AdditionalOptions.h"
#include "FileListModel.h"
#include "MediaFixtures.h"
#include "PrivateBus.h"
#include "Settings.h"

namespace gui_tests {
namespace {

namespace fs = std::filesystem;

const QString AllDone = "All Conversions Completed";

class WatchTest : public WindowTest {
protected:
    std::unique_ptr<TMainWindow> ReadyWindow(const std::string &Output)
    {
        auto window = OpenWindow();
        ChooseFolder(*window, Output);
        Pick(Control<QComboBox>(*window, "ComboOutputFormat"), "MP4 - MPEG4 Video (*.mp4)");
        return window;
    }

    // Writes Source's bytes to Target in Pieces parts with the event loop running a
    // while between them, as a slow copy does.
    static void CopySlowly(const std::string &Source, const std::string &Target, int Pieces, int PauseMs)
    {
        std::ifstream in(Source, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream out(Target, std::ios::binary);
        const std::size_t piece = bytes.size() / static_cast<std::size_t>(Pieces) + 1;
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            out.write(bytes.data() + at, static_cast<std::streamsize>(std::min(piece, bytes.size() - at)));
            out.flush();
            QTest::qWait(PauseMs);
        }
    }
};

TEST_F(WatchTest, AFileCopiedInSlowlyIsConvertedOnceWhole)
{
    const std::string watched = Folder + "/inbox";
    fs::create_directories(watched);
    const std::string earlier = watched + "/earlier.avi";
    fs::copy_file(Clip("earlier.avi"), earlier);
    const std::string source = Clip("source.avi", 3.0);
    {
        // The outputs go into the watched folder itself.
        auto window = ReadyWindow(watched);
        Dialogs.FolderAnswers.push_back(QString::fromStdString(watched));
        window->findChild<QAction *>("WatchFolder1")->trigger();
        ASSERT_EQ(window->WatchedFolders(), QStringList{QString::fromStdString(watched)});

        CopySlowly(source, watched + "/new.avi", 5, 900);
        ASSERT_TRUE(WaitUntil([&] { return Ended(AllDone) == 1; }, 60000));
        ASSERT_EQ(window->RowCount(), 1) << "the file that was there before is not new";
        EXPECT_EQ(window->Row(0).FileName, watched + "/new.avi");
        EXPECT_EQ(window->Row(0).Progress, "Done");
        EXPECT_EQ(window->Row(0).OutputFile, watched + "/new.mp4");
        const testing_support::MediaFacts facts = testing_support::InspectMedia(watched + "/new.mp4");
        ASSERT_TRUE(facts.Opened) << facts.Error;
        ASSERT_NE(facts.Find("video"), nullptr);
        EXPECT_NEAR(facts.Find("video")->Duration, 3.0, 0.3) << "the whole file, not what was there at first";

        // Its output stays where it is: no new row, no second batch.
        QTest::qWait(5000);
        EXPECT_EQ(window->RowCount(), 1);
        EXPECT_EQ(EndSummaries.size(), 1u);
        window->close();
    }
    // After a restart the folder is watched again, and nothing there is new.
    Dialogs.Messages.clear();
    auto window = OpenWindow();
    EXPECT_EQ(window->WatchedFolders(), QStringList{QString::fromStdString(watched)});
    window->Files().Clear();
    QTest::qWait(5000);
    EXPECT_EQ(window->RowCount(), 0);

    // A folder that goes away is reported, and watching it stops nothing else.
    fs::remove_all(watched);
    ASSERT_TRUE(WaitUntil([&] { return Control<QLabel>(*window, "StatusPanel0")->text().contains("cannot be read"); },
                          10000));
    window->StopWatching(QString::fromStdString(watched));
    EXPECT_TRUE(window->WatchedFolders().isEmpty());
}

// ------------------------------------------------------------------ when done

// Plays the login manager: records what it is asked.
class TLoginManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QStringList Asked;

public slots:
    void Suspend(bool Interactive) { Asked << QString("Suspend %1").arg(Interactive); }
    void PowerOff(bool Interactive) { Asked << QString("PowerOff %1").arg(Interactive); }
};

TEST_F(WatchTest, WhenDoneAsksTheLoginManagerAndIsRemembered)
{
    TPrivateBus bus(Folder);
    ASSERT_TRUE(bus.Missing.empty()) << bus.Missing;
    ASSERT_FALSE(bus.Address.isEmpty()) << "dbus-daemon started but gave no address";
    SystemBusAddress = bus.Address;
    QDBusConnection listening = QDBusConnection::connectToBus(bus.Address, "login-manager");
    ASSERT_TRUE(listening.isConnected());
    TLoginManager manager;
    ASSERT_TRUE(listening.registerService("org.freedesktop.login1"));
    ASSERT_TRUE(listening.registerObject("/org/freedesktop/login1", &manager, QDBusConnection::ExportAllSlots));

    const std::string output = Folder + "/out";
    fs::create_directories(output);
    {
        auto window = ReadyWindow(output);
        AddFiles(*window, {QString::fromStdString(Clip("a.avi"))});
        PickIndex(Control<QComboBox>(*window, "ComboWhenDone"), 2);
        EXPECT_EQ(Control<QComboBox>(*window, "ComboWhenDone")->currentText(), "When done: Suspend");
        Control<QToolButton>(*window, "ButtonConvert")->click();
        ASSERT_TRUE(WaitUntil([&] { return Ended(AllDone) == 1; }));
        ASSERT_TRUE(WaitUntil([&] { return !manager.Asked.isEmpty(); }, 10000));
        EXPECT_EQ(manager.Asked, QStringList{"Suspend 1"});

        // A batch the user stops is not one to leave the computer after.
        PickIndex(Control<QComboBox>(*window, "ComboWhenDone"), 3);
        AddFiles(*window, {QString::fromStdString(Clip("b.avi", 4.0))});
        Dialogs.ConfirmAnswers = {true};
        Control<QToolButton>(*window, "ButtonConvert")->click();
        Control<QToolButton>(*window, "ButtonStopConversion")->click();
        ASSERT_TRUE(WaitUntil([&] { return EndSummaries.size() == 2; }));
        QTest::qWait(300);
        EXPECT_EQ(manager.Asked.size(), 1);
        window->close();
    }
    auto window = OpenWindow();
    EXPECT_EQ(Control<QComboBox>(*window, "ComboWhenDone")->currentIndex(), 3) << "remembered";
    EXPECT_EQ(window->WhenDoneSetting(), static_cast<int>(TWhenDone::PowerOff));
    QDBusConnection::disconnectFromBus("login-manager");
}

} // namespace
} // namespace gui_tests

#include "WatchAndWhenDoneTest.moc"
