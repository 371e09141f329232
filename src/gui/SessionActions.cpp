#include "SessionActions.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {

constexpr char ManagerService[] = "org.freedesktop.login1";
constexpr char ManagerPath[] = "/org/freedesktop/login1";
constexpr char ManagerInterface[] = "org.freedesktop.login1.Manager";
constexpr char ConnectionName[] = "quillon-login-manager";

constexpr std::array<TWhenDoneEntry, WhenDoneCount> Entries{{
    {TWhenDone::Nothing, "Do nothing", nullptr},
    {TWhenDone::Quit, "Quit Quillon", nullptr},
    {TWhenDone::Suspend, "Suspend", "Suspend"},
    {TWhenDone::PowerOff, "Power off", "PowerOff"},
}};

} // namespace

const std::array<TWhenDoneEntry, WhenDoneCount> &WhenDoneEntries()
{
    return Entries;
}

bool AskLoginManager(TWhenDone Action)
{
    const TWhenDoneEntry &entry = Entries[static_cast<std::size_t>(Action)];
    if (!entry.ManagerMethod)
        return false;
    // A connection of its own: the system bus as the environment names it now.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SystemBus, ConnectionName);
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(ConnectionName);
        return false;
    }
    QDBusMessage request = QDBusMessage::createMethodCall(ManagerService, ManagerPath, ManagerInterface,
                                                          entry.ManagerMethod);
    request << true;   // interactive: the user may be asked
    return bus.send(request);
}
