// The window's word to the desktop over a private session bus: the launcher's progress
// during a batch and a notification when a batch ends while the window is not active;
// and nothing breaks without a bus.
#include "GuiTestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>
#include <QToolButton>

#include <filesystem>

#include "AdditionalOptions.h"
#include "MediaFixtures.h"
#include "PrivateBus.h"

namespace gui_tests {
namespace {

namespace fs = std::filesystem;

// Plays the desktop: the notification service, and an ear for the launcher's signal.
class TDesktopListener : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One launcher Update signal, reduced to its URI and the two properties the test checks.
    struct TUpdate {
        QString Uri;
        double Progress;
        bool Visible;
    };
    // One entry for each Notify call, in the order the calls arrived.
    std::vector<QStringList> Notifications;   // app name, summary, body
    // One entry for each launcher Update signal, in arrival order.
    std::vector<TUpdate> Updates;

public slots:
    // Exported slot matching the notification service's Notify call; the unnamed arguments are
    // ignored. It returns the count so far as the notification id, so the first id is 1 and none
    // is 0.
    uint Notify(const QString &Application, uint, const QString &, const QString &Summary, const QString &Body,
                const QStringList &, const QVariantMap &, int)
    {
        Notifications.push_back({Application, Summary, Body});
        return static_cast<uint>(Notifications.size());
    }
    void Update(const QString &Uri, const QVariantMap &Properties)
    {
        // Missing properties read as 0 and false through QVariant's defaults.
        Updates.push_back({Uri, Properties.value("progress").toDouble(), Properties.value("progress-visible").toBool()});
    }
};

// Fixture whose window holds two 3 s clips ready to convert to MP4, with frequent progress reports
// so that the launcher sees some progress before the end.
class DesktopBusTest : public WindowTest {
protected:
    std::unique_ptr<TMainWindow> BatchWindow()
    {
        auto window = OpenWindow();
        const std::string output = Folder + "/out";
        fs::create_directories(output);
        ChooseFolder(*window, output);
        Pick(Control<QComboBox>(*window, "ComboOutputFormat"), "MP4 - MPEG4 Video (*.mp4)");
        window->Transcor().SetProgressInterval(100);
        AddFiles(*window, {QString::fromStdString(Clip("a.avi", 3.0)), QString::fromStdString(Clip("b.avi", 3.0))});
        return window;
    }

    // Another window takes the focus: the converter is not the one looked at.
    void LookElsewhere()
    {
        // A new shown widget takes the activation; the short wait lets the window system deliver
        // it.
        Elsewhere = std::make_unique<QWidget>();
        Elsewhere->show();
        Elsewhere->activateWindow();
        QTest::qWait(50);
    }

    std::unique_ptr<QWidget> Elsewhere;
};

TEST_F(DesktopBusTest, LauncherProgressDuringTheBatchAndANotificationAtItsEnd)
{
    // A private bus daemon started in the scratch folder; Missing tells what could not be found to
    // run it.
    TPrivateBus bus(Folder);
    ASSERT_TRUE(bus.Missing.empty()) << bus.Missing;
    ASSERT_FALSE(bus.Address.isEmpty()) << "dbus-daemon started but gave no address";
    // Set before the window below is made, so the window talks to this private bus and not the
    // user's.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address.toUtf8());
    // A separately named connection, so the listener's service and object are its own; it is
    // closed by that name at the end.
    QDBusConnection listening = QDBusConnection::connectToBus(bus.Address, "desktop-listener");
    ASSERT_TRUE(listening.isConnected());
    TDesktopListener desktop;
    ASSERT_TRUE(listening.registerService("org.freedesktop.Notifications"));
    ASSERT_TRUE(listening.registerObject("/org/freedesktop/Notifications", &desktop, QDBusConnection::ExportAllSlots));
    // The empty service and path match the Update signal from any sender and any object.
    ASSERT_TRUE(listening.connect(QString(), QString(), "com.canonical.Unity.LauncherEntry", "Update", &desktop,
                                  SLOT(Update(QString, QVariantMap))));

    auto window = BatchWindow();
    LookElsewhere();
    EXPECT_FALSE(window->isActiveWindow());
    Control<QToolButton>(*window, "ButtonConvert")->click();
    ASSERT_TRUE(WaitUntil([&] { return !window->BatchActive(); }));
    // The batch may end before the bus has delivered everything, so wait until the last launcher
    // update has hidden the bar.
    ASSERT_TRUE(WaitUntil([&] { return !desktop.Notifications.empty() && !desktop.Updates.empty() &&
                                       !desktop.Updates.back().Visible; }, 10000));

    ASSERT_EQ(desktop.Notifications.size(), 1u);
    EXPECT_EQ(desktop.Notifications[0][0], "Quillon");
    EXPECT_EQ(desktop.Notifications[0][2], "All Conversions Completed");
    // The launcher entry names the application by its desktop file URI.
    EXPECT_EQ(desktop.Updates.front().Uri, "application://example.ombrel.Quillon.desktop");
    EXPECT_TRUE(desktop.Updates.front().Visible);
    // At least one visible update must carry progress above 0, not only the show and hide updates.
    const bool progressed = std::any_of(desktop.Updates.begin(), desktop.Updates.end(),
                                        [](const TDesktopListener::TUpdate &Update) { return Update.Visible && Update.Progress > 0; });
    EXPECT_TRUE(progressed);
    EXPECT_FALSE(desktop.Updates.back().Visible) << "the launcher's bar goes when the batch ends";

    // Looked at, the window says it itself: no notification.
    Elsewhere.reset();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Control<QToolButton>(*window, "ButtonConvert")->click();
    ASSERT_TRUE(WaitUntil([&] { return !window->BatchActive(); }));
    // A pause for any late notification to arrive before the count is checked.
    QTest::qWait(300);
    EXPECT_EQ(desktop.Notifications.size(), 1u);
    EXPECT_EQ(Ended("All Conversions Completed"), 2);
    listening.unregisterService("org.freedesktop.Notifications");
    QDBusConnection::disconnectFromBus("desktop-listener");
}

TEST_F(DesktopBusTest, WithoutASessionBusTheBatchRunsAsEver)
{
    // Points the session bus at a socket path that does not exist, so every attempt to reach a bus
    // fails.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + QByteArray::fromStdString(Folder) + "/no-bus");
    auto window = BatchWindow();
    LookElsewhere();
    Control<QToolButton>(*window, "ButtonConvert")->click();
    ASSERT_TRUE(WaitUntil([&] { return !window->BatchActive(); }));
    EXPECT_EQ(window->Row(0).Progress, "Done");
    EXPECT_EQ(window->Row(1).Progress, "Done");
    EXPECT_EQ(Ended("All Conversions Completed"), 1);
}

} // namespace
} // namespace gui_tests

#include "DesktopBusTest.moc"
