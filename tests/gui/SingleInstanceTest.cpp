// One window per session: a second `quillon` hands its files to the running window over
// the session bus (a private one here) and ends; `quillon --new-window` opens its own.
#include "GuiTestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>

#include "PrivateBus.h"
#include "SingleInstance.h"

namespace gui_tests {
namespace {

class SingleInstanceTest : public WindowTest {
protected:
    // The real program, started as a desktop would, in the scratch folder.
    void StartProgram(QProcess &Program, const QStringList &Arguments, const QString &BusAddress)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", BusAddress);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(Folder + "/second-config"));
        environment.insert("XDG_STATE_HOME", QString::fromStdString(Folder + "/second-state"));
        Program.setProcessEnvironment(environment);
        Program.setWorkingDirectory(QString::fromStdString(Folder));
        Program.setProcessChannelMode(QProcess::MergedChannels);
        Program.start(QString(QUILLON_BIN_DIR) + "/quillon", Arguments);
        ASSERT_TRUE(Program.waitForStarted(10000));
    }
};

TEST_F(SingleInstanceTest, ASecondStartHandsItsFilesToTheRunningWindowAndEnds)
{
    TPrivateBus bus(Folder);
    ASSERT_TRUE(bus.Missing.empty()) << bus.Missing;
    ASSERT_FALSE(bus.Address.isEmpty()) << "dbus-daemon started but gave no address";
    QDBusConnection connection = QDBusConnection::connectToBus(bus.Address, "running-window");
    ASSERT_TRUE(connection.isConnected());
    auto window = OpenWindow();
    ASSERT_TRUE(OfferWindowOnBus(*window, connection));
    const std::string a = Clip("a.avi");
    const std::string b = Clip("b.avi");

    // Relative names are the second start's: they reach the window as absolute paths.
    QProcess second;
    ASSERT_NO_FATAL_FAILURE(StartProgram(second, {"a.avi", QString::fromStdString(b)}, bus.Address));
    ASSERT_TRUE(WaitUntil([&] { return second.state() == QProcess::NotRunning; }, 30000))
        << "the second start kept running: " << second.readAll().toStdString();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return window->RowCount() == 2; }, 10000));
    EXPECT_EQ(window->Row(0).FileName, a);
    EXPECT_EQ(window->Row(1).FileName, b);

    // Another window cannot take the name over while this one holds it.
    QDBusConnection other = QDBusConnection::connectToBus(bus.Address, "other-window");
    auto otherWindow = OpenWindow();
    EXPECT_FALSE(OfferWindowOnBus(*otherWindow, other));
    otherWindow.reset();
    QDBusConnection::disconnectFromBus("other-window");

    // --new-window opens a window of its own: the program keeps running, the files stay
    // with it.
    QProcess own;
    ASSERT_NO_FATAL_FAILURE(StartProgram(own, {"--new-window", "a.avi"}, bus.Address));
    EXPECT_FALSE(WaitUntil([&] { return own.state() == QProcess::NotRunning; }, 4000))
        << "--new-window ended: " << own.readAll().toStdString();
    EXPECT_EQ(window->RowCount(), 2);
    own.kill();
    own.waitForFinished(10000);

    connection.unregisterService(WindowServiceName());
    QDBusConnection::disconnectFromBus("running-window");
}

TEST_F(SingleInstanceTest, WithoutARunningWindowTheProgramOpensItsOwn)
{
    TPrivateBus bus(Folder);
    ASSERT_TRUE(bus.Missing.empty()) << bus.Missing;
    ASSERT_FALSE(bus.Address.isEmpty());
    QProcess first;
    ASSERT_NO_FATAL_FAILURE(StartProgram(first, {}, bus.Address));
    QDBusConnection looking = QDBusConnection::connectToBus(bus.Address, "looking");
    // It runs, and offers itself on the bus for the next start.
    EXPECT_TRUE(WaitUntil([&] { return looking.interface()->isServiceRegistered(WindowServiceName()).value(); }, 20000))
        << first.readAll().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(10000);
    QDBusConnection::disconnectFromBus("looking");
}

} // namespace
} // namespace gui_tests
