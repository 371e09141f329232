/*
 * Speaks to the desktop over the D-Bus session bus: a launcher progress signal and a desktop
 * notification. ShowProgress rounds the fraction to whole percents and sends an Update signal only
 * when the percent or the visibility differs from the pair last sent, which SentPercent and
 * SentVisible keep. Notify calls the notification service's Notify method. Both methods look up
 * the session bus on each call, return quietly when it is not connected, and use send, which
 * queues the message without waiting for any reply.
 */
#include "DesktopNotifier.h"
#include "QtText.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

#include "ProgramLocations.h"

namespace {

// Bus name, object path and interface of the standard desktop notification service.
constexpr char NotificationService[] = "org.freedesktop.Notifications";
constexpr char NotificationPath[] = "/org/freedesktop/Notifications";
constexpr char NotificationInterface[] = "org.freedesktop.Notifications";
// The object path the progress signal is sent from; docks that follow the launcher-entry interface
// listen for Update on that interface.
constexpr char LauncherPath[] = "/com/ombrel/quillon/LauncherEntry";
constexpr char LauncherInterface[] = "com.canonical.Unity.LauncherEntry";
constexpr char ApplicationName[] = "Quillon";
// An expiry of -1 lets the notification server choose how long the notification stays.
constexpr int ServerDefaultTimeout = -1;

// The session bus, or none: looked up when first needed, never waited for.
bool SessionBus(QDBusConnection &Bus)
{
    // Overwrites the caller's placeholder connection with the shared session connection;
    // isConnected is false when there is no session bus.
    Bus = QDBusConnection::sessionBus();
    return Bus.isConnected();
}

// The desktop entry the launcher's progress and the notifications belong to.
QString DesktopEntryName()
{
    return QStringOf(DesktopApplicationId());
}

QString LauncherUri()
{
    return QString("application://%1.desktop").arg(DesktopEntryName());
}

} // namespace

TDesktopNotifier::TDesktopNotifier(QObject *Parent) : QObject(Parent) {}

void TDesktopNotifier::ShowProgress(double Fraction, bool Visible)
{
    // A hidden bar always counts as 0 percent, so hiding twice with different fractions is one
    // state. Worked example: 0.456 becomes 45.6, which lround makes 46. A value of 1.3 is clamped
    // to 1.0 and gives 100.
    const int percent = Visible ? static_cast<int>(std::lround(std::clamp(Fraction, 0.0, 1.0) * 100)) : 0;
    // Repeats are dropped: fractions 0.451 and 0.454 both give 45, so the second call sends
    // nothing.
    if (percent == SentPercent && Visible == SentVisible)
        return;
    // The empty name only makes a placeholder object; SessionBus replaces it with the session
    // connection.
    QDBusConnection bus("");
    if (!SessionBus(bus))
        return;
    // The sent state is recorded only once a bus exists, so a call made without a bus is not
    // counted and the next call tries again.
    SentPercent = percent;
    SentVisible = Visible;
    QDBusMessage update = QDBusMessage::createSignal(LauncherPath, LauncherInterface, "Update");
    QVariantMap properties;
    // The progress goes out as a fraction again, but in whole-percent steps: 46 percent is sent as
    // 0.46.
    properties.insert("progress", percent / 100.0);
    properties.insert("progress-visible", Visible);
    // The signal carries the launcher entry's address and then the property map.
    update << LauncherUri() << properties;
    bus.send(update);
}

void TDesktopNotifier::Notify(const QString &Summary, const QString &Body)
{
    QDBusConnection bus("");
    if (!SessionBus(bus))
        return;
    QDBusMessage notify =
        QDBusMessage::createMethodCall(NotificationService, NotificationPath, NotificationInterface, "Notify");
    QVariantMap hints;
    hints.insert("desktop-entry", DesktopEntryName());
    // Arguments in the order the notification interface defines: application name, 0 so that a new
    // notification is made rather than an old one replaced, icon name, summary, body, no actions,
    // the hints and the expiry.
    notify << QString(ApplicationName) << 0u << DesktopEntryName() << Summary << Body << QStringList() << hints
           << ServerDefaultTimeout;
    // No reply is awaited: a missing service must not hold the window.
    bus.send(notify);
}
