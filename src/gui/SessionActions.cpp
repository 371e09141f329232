#include "SessionActions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QObject>
#include <QtGlobal>

namespace {

constexpr char ManagerService[] = "org.freedesktop.login1";
constexpr char ManagerPath[] = "/org/freedesktop/login1";
constexpr char ManagerInterface[] = "org.freedesktop.login1.Manager";
constexpr char ConnectionName[] = "quillon-login-manager";
constexpr char StandardSystemBus[] = "unix:path=/run/dbus/system_bus_socket";

constexpr std::array<TWhenDoneEntry, WhenDoneCount> Entries{{
    {TWhenDone::Nothing, QT_TRANSLATE_NOOP("TWhenDone", "Do nothing"), nullptr},
    {TWhenDone::Quit, QT_TRANSLATE_NOOP("TWhenDone", "Quit Quillon"), nullptr},
    {TWhenDone::Suspend, QT_TRANSLATE_NOOP("TWhenDone", "Suspend"), "Suspend"},
    {TWhenDone::PowerOff, QT_TRANSLATE_NOOP("TWhenDone", "Power off"), "PowerOff"},
}};

} // namespace

const std::array<TWhenDoneEntry, WhenDoneCount> &WhenDoneEntries()
{
    return Entries;
}

bool AskLoginManager(TWhenDone Action, const QString &BusAddress)
{
    const TWhenDoneEntry &entry = Entries[static_cast<std::size_t>(Action)];
    if (!entry.ManagerMethod)
        return false;
    // The system bus where the environment says it is (as the bus library itself
    // looks for it), else at its standard place.
    const QByteArray named = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    const QString address = !BusAddress.isEmpty() ? BusAddress
                            : named.isEmpty()      ? QString(StandardSystemBus)
                                                   : QString::fromUtf8(named);
    QDBusConnection bus = QDBusConnection::connectToBus(address, ConnectionName);
    if (!bus.isConnected())
        return false;
    QDBusMessage request = QDBusMessage::createMethodCall(ManagerService, ManagerPath, ManagerInterface,
                                                          entry.ManagerMethod);
    request << true;   // interactive: the user may be asked
    // Not waited for; the connection closes when the answer (or an error) has come.
    auto *answer = new QDBusPendingCallWatcher(bus.asyncCall(request));
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, answer, [answer] {
        answer->deleteLater();
        QDBusConnection::disconnectFromBus(ConnectionName);
    });
    return true;
}
